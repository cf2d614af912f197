// The recursive domain transform of packed RGB, in the fixed point of domain_transform_rgb_cpu:
// weights are Q7 and values Q6. A work-item follows one channel along one row or column.

enum { rgb_size = 3, rgb_gradients = 3 * 255 + 1, rgb_stripe = 8 };

// The work-items of a thread fill the table together.
void fill_rgb_weights(__local uchar* table, float weightParamA, float weightParamB) {
  for (int d = qd_lane(); d < rgb_gradients; d += qd_lanes()) {
    table[d] = exp(d * weightParamB + weightParamA) * 128.0f + 0.5f;
  }
  barrier(CLK_LOCAL_MEM_FENCE);
}

// A row or column of the input.
typedef struct {
  __local const uchar* table;
  __global const uchar* pixels;
  int step;  // bytes
  int count;
} rgb_line;

// Moves the value of pixel `at` towards the filtered value of the pixel `from` next to it.
int filter_rgb(rgb_line line, int at, int value, int from, int neighbour) {
  if (from < 0 || from == line.count) return value;
  const uchar3 change =
      abs_diff(vload3(0, line.pixels + at * line.step), vload3(0, line.pixels + from * line.step));
  const int weight = line.table[change.x + change.y + change.z];
  return (weight * neighbour + (128 - weight) * value + 64) >> 7;
}

rgb_line rgb_row(__local const uchar* table, qd_plane in, int y, int length) {
  const rgb_line row = {table, qd_row(in, y), rgb_size, length / rgb_size};
  return row;
}

// The column that byte `k` of a row belongs to.
rgb_line rgb_column(__local const uchar* table, qd_plane in, int k, int length) {
  const rgb_line column = {table, in.bytes + k - k % rgb_size, in.pitch, length};
  return column;
}

QD_KERNEL(rgb_stripe, rgb_size)
skinSmoothHorizontalFwd_Fixed_Stripe_Transpose_RGB(QD_IN(INBUF_IDX), QD_OUT(OUTBUF_IDX),
                                                   float weightParamA, float weightParamB,
                                                   int length) {
  __local uchar table[rgb_gradients];
  fill_rgb_weights(table, weightParamA, weightParamB);
  const qd_plane in = QD_PLANE(INBUF_IDX);
  const int y = qd_thread() * rgb_stripe + get_local_id(0);
  if (y >= in.height) return;

  const rgb_line row = rgb_row(table, in, y, length);
  int value = 0;
  for (int x = 0; x < row.count; ++x) {
    const int k = x * rgb_size + get_local_id(1);
    value = filter_rgb(row, x, row.pixels[k] << 6, x - 1, value);
    qd_word_row(QD_PLANE(OUTBUF_IDX), k)[y] = value;
  }
}

QD_KERNEL(rgb_stripe, rgb_size)
skinSmoothHorizontalBwd_Fixed_Stripe_Transpose_RGB(QD_IN(INBUF_IDX), QD_OUT(OUTBUF_IDX),
                                                   float weightParamA, float weightParamB,
                                                   int length) {
  __local uchar table[rgb_gradients];
  fill_rgb_weights(table, weightParamA, weightParamB);
  const qd_plane in = QD_PLANE(INBUF_IDX);
  const int y = qd_thread() * rgb_stripe + get_local_id(0);
  if (y >= in.height) return;

  const rgb_line row = rgb_row(table, in, y, length);
  int value = 0;
  for (int x = row.count - 1; x >= 0; --x) {
    __global ushort* word = qd_word_row(QD_PLANE(OUTBUF_IDX), x * rgb_size + get_local_id(1)) + y;
    *word = value = filter_rgb(row, x, *word, x + 1, value);
  }
}

QD_KERNEL(rgb_stripe* rgb_size, 1)
skinSmoothVerticalFwd_Fixed_Stripe_Transpose_RGB(QD_IN(INBUF_IDX), QD_IN(INBUF_TEMP_INDEX),
                                                 QD_OUT(OUTBUF_IDX), float weightParamA,
                                                 float weightParamB, int length) {
  __local uchar table[rgb_gradients];
  fill_rgb_weights(table, weightParamA, weightParamB);
  const qd_plane in = QD_PLANE(INBUF_IDX);
  const int k = qd_position().x;
  if (k >= in.width) return;

  const rgb_line column = rgb_column(table, in, k, length);
  __global const ushort* source = qd_word_row(QD_PLANE(INBUF_TEMP_INDEX), k);
  int value = 0;
  for (int y = 0; y < column.count; ++y) {
    value = filter_rgb(column, y, source[y], y - 1, value);
    qd_word_row(QD_PLANE(OUTBUF_IDX), y)[k] = value;
  }
}

QD_KERNEL(rgb_stripe* rgb_size, 1)
skinSmoothVerticalBwd_Fixed_Stripe_Transpose_RGB(QD_IN(INBUF_IDX), QD_IN(INBUF_TEMP_INDEX),
                                                 QD_OUT(OUTBUF_IDX), float weightParamA,
                                                 float weightParamB, int length) {
  __local uchar table[rgb_gradients];
  fill_rgb_weights(table, weightParamA, weightParamB);
  const qd_plane in = QD_PLANE(INBUF_IDX);
  const int k = qd_position().x;
  if (k >= in.width) return;

  const rgb_line column = rgb_column(table, in, k, length);
  int value = 0;
  for (int y = column.count - 1; y >= 0; --y) {
    value = filter_rgb(column, y, qd_word_row(QD_PLANE(INBUF_TEMP_INDEX), y)[k], y + 1, value);
    qd_row(QD_PLANE(OUTBUF_IDX), y)[k] = (value + 32) >> 6;
  }
}
