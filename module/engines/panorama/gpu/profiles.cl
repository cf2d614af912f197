// Aligning two projected frames along one axis, by a profile of each.
//
// A profile has a float4 for each column or row. Its x, y and z are the mean gradient across that
// line, in each third of the stretch that is summarised. Its w is the line's bend: how much further
// on it would lie if equal angles of the view took equal room ("unrolled").

enum { lines_per_thread = 24, thirds = 3, element_floats = 4, lanes = 64 };

// In luma levels. Beyond it an edge counts no more, so that no single object decides the match.
enum { max_gradient = 32 };

// Gradients span a like share of the scene at every frame size.
int gradient_reach(qd_plane frame) { return 1 + frame.width / 512; }

int2 third_of(int begin, int length, int third) {
  return begin + length * (int2)(third, third + 1) / thirds;
}

// Between two parallel lines whose pixels are `step` bytes apart.
float mean_gradient(__global const uchar* before, __global const uchar* after, int step,
                    int2 stretch) {
  int sum = 0;
  for (int k = stretch.x; k < stretch.y; ++k) {
    sum += clamp(after[k * step] - before[k * step], -max_gradient, +max_gradient);
  }
  return (float)sum / max(stretch.y - stretch.x, 1);
}

// As in sweep.h.
float cylinder_radius(qd_plane frame) { return (frame.width >> 5) * 418 / 10; }

// The projection puts a column at radius × sin(angle), which falls short of the arc.
float column_bend(qd_plane frame, int column) {
  const float radius = cylinder_radius(frame);
  const float from_centre = column + 0.5f - frame.width / 2;
  return radius * asin(from_centre / radius) - from_centre;
}

// It puts a row at radius × tan(angle), so a tilt moves the outer rows further than the middle one.
float row_bend(qd_plane frame, int row) {
  const float radius = cylinder_radius(frame);
  const float from_centre = row + 0.5f - frame.height / 2;
  return radius * atan(from_centre / radius) - from_centre;
}

// Leaves out `voffset` rows at the top and at the bottom, which the neighbour may not show.
QD_KERNEL(lines_per_thread, element_floats)
generateHorProfile(QD_IN(INBUF_IDX), QD_OUT(OUTBUF_IDX), int height, int voffset) {
  const qd_plane frame = QD_PLANE(INBUF_IDX);
  const int column = qd_position().x;
  const int part = qd_position().y;
  if (column >= frame.width) return;

  const int reach = gradient_reach(frame);
  __global const uchar* left = frame.bytes + max(column - reach, 0);
  __global const uchar* right = frame.bytes + min(column + reach, frame.width - 1);
  ((__global float*)OUTBUF_IDX_bytes)[column * element_floats + part] =
      part < thirds
          ? mean_gradient(left, right, frame.pitch, third_of(voffset, height - 2 * voffset, part))
          : column_bend(frame, column);
}

QD_KERNEL(lines_per_thread, element_floats)
generateVertProfile(QD_IN(INBUF_IDX), QD_OUT(OUTBUF_IDX), int startPos, int length,
                    QD_PER_THREAD(int, id)) {
  const qd_plane frame = QD_PLANE(INBUF_IDX);
  const int row = id[qd_thread()] * lines_per_thread + get_local_id(0);
  const int part = qd_position().y;
  if (row >= frame.height) return;

  const int reach = gradient_reach(frame);
  __global const uchar* above = qd_row(frame, max(row - reach, 0));
  __global const uchar* below = qd_row(frame, min(row + reach, frame.height - 1));
  ((__global float*)OUTBUF_IDX_bytes)[row * element_floats + part] =
      part < thirds ? mean_gradient(above, below, 1, third_of(startPos, length, part))
                    : row_bend(frame, row);
}

// The line that lies at a place in the unrolled view; `count` or more when there is none. The
// bend changes slowly, so a few corrections of a guess are enough.
int line_at(__global const float4* profile, int count, float unrolled, int guess) {
  int line = guess;
  for (int k = 0; k < 3; ++k) {
    line = convert_int_rte(unrolled - profile[clamp(line, 0, count - 1)].w);
  }
  return max(line, 0);
}

// From 0 for a perfect match, whatever the exposure, to 2 000 000. The sums are those of
// previous², current² and their product.
int correlation_cost(float3 sums, int length) {
  const float plain_energy = 0.01f * length;  // keeps a scene without edges from matching
  return 1e6f * (1 - sums.z / sqrt((sums.x + plain_energy) * (sums.y + plain_energy)));
}

// A thread prices one candidate. Its shift holds for the middle of the overlap; towards the sides
// the lines that meet are found through their bends.
QD_KERNEL(lanes, 1)
align1DBuffer(QD_IN(INBUF_PREV_IDX), QD_IN(INBUF_CUR_IDX), QD_OUT(OUTBUF_IDX), int startPos1,
              int startPos2, int length, int maxLength, int skip) {
  __global const float4* previous = (__global const float4*)INBUF_PREV_IDX_bytes;
  __global const float4* current = (__global const float4*)INBUF_CUR_IDX_bytes;
  const int candidate = qd_thread();
  const int lane = get_local_id(0);
  const int shift = startPos1 + candidate * skip - startPos2;
  const int middle = (maxLength - shift) / 2;
  const float unrolled_shift = shift + previous[middle + shift].w - current[middle].w;

  float3 sums = 0;
  for (int line = startPos2 + lane; line < startPos2 + length; line += lanes) {
    const float unrolled = line + current[line].w + unrolled_shift;
    const int partner = line_at(previous, maxLength, unrolled, line + shift);
    if (partner >= maxLength) break;
    const float3 prevVal = previous[partner].xyz;
    const float3 curVal = current[line].xyz;
    sums += (float3)(dot(prevVal, prevVal), dot(curVal, curVal), dot(prevVal, curVal));
  }

  __local float3 lane_sums[lanes];
  lane_sums[lane] = sums;
  barrier(CLK_LOCAL_MEM_FENCE);
  if (lane != 0) return;
  for (int k = 1; k < lanes; ++k) sums += lane_sums[k];

  // Where nothing tells the candidates apart, the middle one wins.
  const int tie_break = abs(candidate - (int)get_num_groups(0) / 2);
  ((__global int4*)OUTBUF_IDX_bytes)[candidate] = correlation_cost(sums, length) + tie_break;
}
