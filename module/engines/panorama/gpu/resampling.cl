// Turning, projecting and halving a frame. Sizes are even.

// In the two NV12 kernels a work-item makes 2 × 2 pixels and their chroma pair.
__global uchar* pair_at(qd_plane luma, int2 block) {
  return qd_row(qd_chroma(luma), block.y) + 2 * block.x;
}

// Reads the input directly rather than through the sampler, so that no byte changes.
QD_KERNEL(8, 8)
rotateCW90_16(qd_sampler SAMPLER_IDX, QD_IN(INBUF_SAMPLER_IDX), QD_IN(INBUF_DATAPORT_IDX),
              QD_OUT(OUTBUF_IDX), float deltaU, float deltaV) {
  const qd_plane in = QD_PLANE(INBUF_DATAPORT_IDX);
  const qd_plane out = QD_PLANE(OUTBUF_IDX);
  const int2 block = qd_position();
  if (!qd_contains(out, 2 * block)) return;

  for (int k = 0; k < 4; ++k) {
    const int2 at = 2 * block + (int2)(k % 2, k / 2);
    qd_row(out, at.y)[at.x] = qd_row(in, in.height - 1 - at.x)[at.y];
  }
  const int2 source = (int2)(block.y, in.height / 2 - 1 - block.x);
  vstore2(vload2(0, pair_at(in, source)), 0, pair_at(out, block));
}

// Where the frame shows a point of the cylinder. Both are in pixels from the top left corner.
float2 on_frame(float2 point, float2 centre, float focal_length, float radius) {
  const float2 from_centre = point - centre;
  const float depth = sqrt(radius * radius - from_centre.x * from_centre.x);
  return centre + from_centre * (focal_length / depth);
}

// R exceeds half the width.
QD_KERNEL(8, 8)
projectCylindrical_wo_precompute_loop(qd_sampler SAMPLER_IDX, QD_IN(INBUF_SAMPLER_IDX),
                                      QD_IN(INBUF_DATAPORT_IDX), QD_OUT(OUTBUF_IDX),
                                      float fullPixel, float vertDist, int f, int R, int imgHalfW,
                                      int imgHalfH) {
  const qd_plane in = QD_PLANE(INBUF_SAMPLER_IDX);
  const qd_plane out = QD_PLANE(OUTBUF_IDX);
  const int2 block = qd_position();
  if (!qd_contains(out, 2 * block)) return;

  const float2 centre = (float2)(imgHalfW, imgHalfH);
  const float2 pixel = (float2)(fullPixel, vertDist);
  for (int k = 0; k < 4; ++k) {
    const int2 at = 2 * block + (int2)(k % 2, k / 2);
    const float2 source = on_frame(convert_float2(at) + 0.5f, centre, f, R) * pixel;
    qd_row(out, at.y)[at.x] = convert_uchar(qd_sample(SAMPLER_IDX, in, source) + 0.5f);
  }
  const float2 source = on_frame(convert_float2(2 * block + 1), centre, f, R) * pixel;
  const float2 pair = qd_sample_pair(SAMPLER_IDX, qd_chroma(in), source);
  vstore2(convert_uchar2(pair + 0.5f), 0, pair_at(out, block));
}

QD_KERNEL(16, 8)
resizeHalf_32(qd_sampler SAMPLER_IDX, QD_IN(INBUF_SAMPLER_IDX), QD_IN(INBUF_DATAPORT_IDX),
              QD_OUT(OUTBUF_IDX), float deltaU, float deltaV) {
  const qd_plane out = QD_PLANE(OUTBUF_IDX);
  const int2 at = qd_position();
  if (!qd_contains(out, at)) return;

  // A mean is a multiple of 1/4. Half of that absorbs the sampler's error before it is truncated.
  const float2 centre = (convert_float2(at) + 0.5f) * (float2)(deltaU, deltaV);
  const float mean = qd_sample(SAMPLER_IDX, QD_PLANE(INBUF_SAMPLER_IDX), centre);
  qd_row(out, at.y)[at.x] = convert_uchar(mean + 0.125f);
}
