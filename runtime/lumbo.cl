// The Lumbo unit: skin scores from an ellipse in the chroma plane for each class of luma.

// Byte offsets in QdLumboShape, and in the QdLumboEllipse records that follow it.
enum { axis_u = 1, axis_v = 2, falloff = 160, ellipses = 288, falloff_steps = 128 };
enum { centre_u, centre_v, radius_along, radius_across, peak, ellipse_size };

enum { no_skin = 127, certain_skin = 255, colourless = 128 };

// From 0 to 128.
int skin_weight(__global const uchar* model, int y, int u, int v) {
  __global const uchar* ellipse = model + ellipses + (y >> 3) * ellipse_size;
  const int2 axis = (int2)((char)model[axis_u], (char)model[axis_v]);
  const int2 offset = (int2)(u - ellipse[centre_u], v - ellipse[centre_v]);
  const int along = (offset.x * axis.x + offset.y * axis.y) / ellipse[radius_along] / 8;  // Q4
  const int across = (offset.y * axis.x - offset.x * axis.y) / ellipse[radius_across] / 8;
  const int step = min((along * along + across * across) >> 4, falloff_steps - 1);
  return (ellipse[peak] * model[falloff + step]) >> 7;
}

QD_KERNEL(32, 8) score_skin(QD_IN(frame), QD_IN(model), QD_OUT(scores)) {
  const qd_plane in = QD_PLANE(frame);
  const qd_plane out = QD_PLANE(scores);
  const int2 at = qd_position();
  if (!qd_contains(in, at) || !qd_contains(out, at)) return;

  __global const uchar* pair = qd_row(qd_chroma(in), at.y / 2) + at.x / 2 * 2;
  const int weight = skin_weight(model_bytes, qd_row(in, at.y)[at.x], pair[0], pair[1]);
  qd_row(out, at.y)[at.x] = min(no_skin + weight, certain_skin);
  if (at.y % 2 == 0) qd_row(qd_chroma(out), at.y / 2)[at.x] = colourless;
}
