// Mixes the input into the smoothed picture, in place. A weight of 128 keeps the smoothed value.

void blend_byte(qd_plane in, qd_plane smoothed, int x, int y, int weight) {
  __global uchar* byte = qd_row(smoothed, y) + x;
  *byte = (qd_row(in, y)[x] * (128 - weight) + *byte * weight) >> 7;
}

// A chroma pair takes the weight of the first pixel of its block.
QD_KERNEL(32, 8) skinBlender(QD_IN(INBUF_IDX), QD_OUT(INOUTBUF_IDX), QD_IN(WGTBUF_IDX)) {
  const qd_plane in = QD_PLANE(INBUF_IDX);
  const qd_plane smoothed = QD_PLANE(INOUTBUF_IDX);
  const int2 at = qd_position();
  if (!qd_contains(in, at)) return;

  const int weight = qd_row(QD_PLANE(WGTBUF_IDX), at.y)[at.x];
  blend_byte(in, smoothed, at.x, at.y, weight);
  if (at.x % 2 != 0 || at.y % 2 != 0) return;
  blend_byte(qd_chroma(in), qd_chroma(smoothed), at.x, at.y / 2, weight);
  blend_byte(qd_chroma(in), qd_chroma(smoothed), at.x + 1, at.y / 2, weight);
}

QD_KERNEL(24, 8) skinBlender_RGB(QD_IN(INBUF_IDX), QD_OUT(INOUTBUF_IDX), QD_IN(WGTBUF_IDX)) {
  const qd_plane in = QD_PLANE(INBUF_IDX);
  const int2 at = qd_position();
  if (!qd_contains(in, at)) return;

  const int weight = qd_row(QD_PLANE(WGTBUF_IDX), at.y)[at.x / 3];
  blend_byte(in, QD_PLANE(INOUTBUF_IDX), at.x, at.y, weight);
}
