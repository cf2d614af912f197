// Enlarges the quarter-size skin map, bilinearly. The grid may be wider than the map.
QD_KERNEL(32, 8)
weightScaler(qd_sampler SAMPLER_IDX, QD_IN(INBUF_SAMPLER_IDX), QD_IN(INBUF_IDX), QD_OUT(OUTBUF_IDX),
             float deltaU, float deltaV) {
  const qd_plane out = QD_PLANE(OUTBUF_IDX);
  const int2 at = qd_position();
  if (!qd_contains(out, at)) return;

  // The surface, which deltaU is measured in, is wider than the map on it. Sampling the map's own
  // columns keeps the padding out of the right edge.
  qd_plane quarter = QD_PLANE(INBUF_SAMPLER_IDX);
  quarter.width = out.width / 4;
  const float2 step = (float2)(deltaU * QD_PLANE(INBUF_IDX).width / quarter.width, deltaV);
  qd_row(out, at.y)[at.x] =
      qd_sample(SAMPLER_IDX, quarter, (convert_float2(at) + 0.5f) * step) + 0.5f;
}
