// The recursive domain transform of NV12, in floating point like domain_transform_nv12_cpu, with Q8
// values between the passes. A work-item follows one row or column of luma, or of U or V: the first
// row of a thread's work-items takes the luma of its stripe, the second the chroma.

enum { luma_gradients = 256, nv12_stripe = 32, q8_one = 256 };

// The work-items of a thread fill the table together.
void fill_luma_weights(__local float* table, float weightParamA, float weightParamB) {
  for (int d = qd_lane(); d < luma_gradients; d += qd_lanes()) {
    table[d] = exp(d * weightParamB + weightParamA);
  }
  barrier(CLK_LOCAL_MEM_FENCE);
}

// The input's luma in the direction of a pass: x runs along the pass, and y across it.
typedef struct {
  __local const float* table;
  float chroma_rate;
  __global const uchar* luma;
  int2 step;  // bytes
  int2 size;
} nv12_guide;

typedef struct {
  bool is_chroma;
  int line;     // counted in its own plane
  int channel;  // the byte of a chroma pair
  int count;    // samples along the line, 0 beyond the frame
} nv12_lane;

nv12_lane lane_in(nv12_guide guide) {
  const bool is_chroma = get_local_id(1) == 1;
  const int across = qd_thread() * nv12_stripe + get_local_id(0);
  const int line = is_chroma ? across / 2 : across;
  const int2 size = is_chroma ? (guide.size + 1) / 2 : guide.size;
  const nv12_lane lane = {is_chroma, line, is_chroma ? across % 2 : 0, line < size.y ? size.x : 0};
  return lane;
}

// Where sample `i` of a row lies among the row's bytes.
int byte_of(nv12_lane lane, int i) { return lane.is_chroma ? 2 * i + lane.channel : i; }

// Of the gap between luma samples x - 1 and x.
float luma_weight(nv12_guide guide, int x, int y) {
  __global const uchar* sample = guide.luma + x * guide.step.x + y * guide.step.y;
  return guide.table[abs_diff(sample[0], sample[-guide.step.x])];
}

// The second luma sample under chroma sample `i`. The last of an odd number has only the first.
int second_under(int i, int luma_count) {
  const int paired = (luma_count + 1) / 2 & ~1;
  return i < paired ? min(2 * i + 1, luma_count - 1) : 2 * i;
}

float chroma_weight(nv12_guide guide, int x, int y) {
  const int2 first = 2 * (int2)(x, y);
  const int2 second = (int2)(second_under(x, guide.size.x), second_under(y, guide.size.y));
  const float sum = luma_weight(guide, first.x, first.y) + luma_weight(guide, second.x, first.y) +
                    luma_weight(guide, first.x, second.y) + luma_weight(guide, second.x, second.y);
  return sum * (0.25f * guide.chroma_rate);
}

// Moves a value towards the filtered one across the gap before sample `gap`.
float filter_nv12(nv12_guide guide, nv12_lane lane, int gap, float value, float neighbour) {
  if (gap == 0 || gap == lane.count) return value;
  const float weight =
      lane.is_chroma ? chroma_weight(guide, gap, lane.line) : luma_weight(guide, gap, lane.line);
  return value + weight * (neighbour - value);
}

ushort to_word(float value) { return value + 0.5f; }

nv12_guide guide_along_rows(__local const float* table, float rate, qd_plane in, int length) {
  const nv12_guide guide = {table, rate, in.bytes, (int2)(1, in.pitch), (int2)(length, in.height)};
  return guide;
}

QD_KERNEL(nv12_stripe, 2)
skinSmoothHorizontalFwd_Fixed_Stripe_Transpose(QD_IN(INBUF_IDX), QD_OUT(OUTBUF_Y_IDX),
                                               QD_OUT(OUTBUF_UV_IDX), float weightParamA,
                                               float weightParamB, float uvWeightRate, int length) {
  __local float table[luma_gradients];
  fill_luma_weights(table, weightParamA, weightParamB);
  const qd_plane frame = QD_PLANE(INBUF_IDX);
  const nv12_guide guide = guide_along_rows(table, uvWeightRate, frame, length);
  const nv12_lane lane = lane_in(guide);
  const qd_plane in = lane.is_chroma ? qd_chroma(frame) : frame;
  const qd_plane out = lane.is_chroma ? QD_PLANE(OUTBUF_UV_IDX) : QD_PLANE(OUTBUF_Y_IDX);

  float value = 0;
  for (int x = 0; x < lane.count; ++x) {
    const int k = byte_of(lane, x);
    value = filter_nv12(guide, lane, x, qd_row(in, lane.line)[k] * q8_one, value);
    qd_word_row(out, k)[lane.line] = to_word(value);
  }
}

QD_KERNEL(nv12_stripe, 2)
skinSmoothHorizontalBwd_Fixed_Stripe_Transpose(QD_IN(INBUF_IDX), QD_OUT(OUTBUF_Y_IDX),
                                               QD_OUT(OUTBUF_UV_IDX), float weightParamA,
                                               float weightParamB, float uvWeightRate, int length) {
  __local float table[luma_gradients];
  fill_luma_weights(table, weightParamA, weightParamB);
  const nv12_guide guide = guide_along_rows(table, uvWeightRate, QD_PLANE(INBUF_IDX), length);
  const nv12_lane lane = lane_in(guide);
  const qd_plane out = lane.is_chroma ? QD_PLANE(OUTBUF_UV_IDX) : QD_PLANE(OUTBUF_Y_IDX);

  float value = 0;
  for (int x = lane.count - 1; x >= 0; --x) {
    __global ushort* word = qd_word_row(out, byte_of(lane, x)) + lane.line;
    value = filter_nv12(guide, lane, x + 1, *word, value);
    *word = to_word(value);
  }
}

QD_KERNEL(nv12_stripe, 2)
skinSmoothing_verticalFwdBwd(QD_IN(INBUF_IDX), QD_OUT(OUTBUF_IDX), QD_IN(INBUF_TPOSED_Y_IDX),
                             QD_IN(INBUF_TPOSED_UV_IDX), QD_OUT(OUTBUF_Y_IDX),
                             QD_OUT(OUTBUF_UV_IDX), float weightParamA, float weightParamB,
                             float uvWeightRate, int length) {
  __local float table[luma_gradients];
  fill_luma_weights(table, weightParamA, weightParamB);
  const qd_plane frame = QD_PLANE(INBUF_IDX);
  const nv12_guide guide = {table, uvWeightRate, frame.bytes, (int2)(frame.pitch, 1),
                            (int2)(length, frame.width)};
  const nv12_lane lane = lane_in(guide);
  const qd_plane in = lane.is_chroma ? QD_PLANE(INBUF_TPOSED_UV_IDX) : QD_PLANE(INBUF_TPOSED_Y_IDX);
  const qd_plane work = lane.is_chroma ? QD_PLANE(OUTBUF_UV_IDX) : QD_PLANE(OUTBUF_Y_IDX);
  const qd_plane out = lane.is_chroma ? qd_chroma(QD_PLANE(OUTBUF_IDX)) : QD_PLANE(OUTBUF_IDX);
  const int k = byte_of(lane, lane.line);

  float value = 0;
  for (int y = 0; y < lane.count; ++y) {
    value = filter_nv12(guide, lane, y, qd_word_row(in, k)[y], value);
    qd_word_row(work, y)[k] = to_word(value);
  }
  for (int y = lane.count - 1; y >= 0; --y) {
    value = filter_nv12(guide, lane, y + 1, qd_word_row(work, y)[k], value);
    qd_row(out, y)[k] = to_word(value) / q8_one;
  }
}
