// What the runtime puts before every program.
//
//   QD_KERNEL(32, 8) invert(QD_IN(INBUF_IDX), QD_OUT(OUTBUF_IDX), int top) {
//     const qd_plane in = QD_PLANE(INBUF_IDX);
//     const qd_plane out = QD_PLANE(OUTBUF_IDX);
//     const int2 at = qd_position();
//     if (qd_contains(in, at)) qd_row(out, at.y)[at.x] = top - qd_row(in, at.y)[at.x];
//   }

#pragma OPENCL FP_CONTRACT OFF

// Each of the host's threads is a work-group of so many work-items, at most 256.
#define QD_KERNEL(columns, rows) \
  __kernel __attribute__((reqd_work_group_size(columns, rows, 1))) void

// A surface, sampler view or buffer that the kernel only reads, and one that it may write too.
#define QD_IN(name) __global const uchar *name##_bytes, int3 name##_layout
#define QD_OUT(name) __global uchar *name##_bytes, int3 name##_layout

// A scalar that is set for each thread; the kernel reads name[qd_thread()].
#define QD_PER_THREAD(type, name) __global const type* name

// The filter of a sampler.
typedef uint qd_sampler;

// A surface, or the luma of an NV12 one. A buffer is a single row of bytes.
typedef struct {
  __global uchar* bytes;
  int width;  // elements
  int height;
  int pitch;  // bytes
} qd_plane;

#define QD_PLANE(name) qd_make_plane(name##_bytes, name##_layout)

qd_plane qd_make_plane(__global const uchar* bytes, int3 layout) {
  const qd_plane plane = {(__global uchar*)bytes, layout.x, layout.y, layout.z};
  return plane;
}

// The chroma of an NV12 surface. Its elements are pairs of bytes.
qd_plane qd_chroma(qd_plane luma) {
  const qd_plane chroma = {luma.bytes + luma.height * luma.pitch, (luma.width + 1) / 2,
                           (luma.height + 1) / 2, luma.pitch};
  return chroma;
}

__global uchar* qd_row(qd_plane plane, int y) { return plane.bytes + y * plane.pitch; }
__global ushort* qd_word_row(qd_plane plane, int y) { return (__global ushort*)qd_row(plane, y); }
bool qd_contains(qd_plane plane, int2 at) { return at.x < plane.width && at.y < plane.height; }

// The thread's number, counted row by row through the grid.
int qd_thread(void) { return get_group_id(1) * get_num_groups(0) + get_group_id(0); }

// The work-item's number within its thread, and how many there are.
int qd_lane(void) { return get_local_id(1) * get_local_size(0) + get_local_id(0); }
int qd_lanes(void) { return get_local_size(0) * get_local_size(1); }

// The work-item's place among those of all threads.
int2 qd_position(void) { return (int2)(get_global_id(0), get_global_id(1)); }

// The four elements around a position, and how far it lies towards the second in each direction.
typedef struct {
  int2 first;
  int2 second;
  float2 share;
} qd_footprint;

qd_footprint qd_footprint_at(qd_plane plane, float2 position) {
  const int2 last = (int2)(plane.width, plane.height) - 1;
  const float2 exact = position * convert_float2(last + 1) - 0.5f;
  const float2 inside = fmin(fmax(exact, 0.0f), convert_float2(last));  // NaN gives 0
  const int2 first = min(convert_int2(inside), last);
  const qd_footprint footprint = {first, min(first + 1, last), inside - convert_float2(first)};
  return footprint;
}

float qd_interpolate(qd_plane plane, qd_footprint at, int element_size, int channel) {
  __global const uchar* upper = qd_row(plane, at.first.y) + channel;
  __global const uchar* lower = qd_row(plane, at.second.y) + channel;
  const int left = at.first.x * element_size;
  const int right = at.second.x * element_size;
  const float above = upper[left] + (upper[right] - upper[left]) * at.share.x;
  const float below = lower[left] + (lower[right] - lower[left]) * at.share.x;
  return above + (below - above) * at.share.y;
}

// Bilinear sampling, from 0 to 255, of a plane that is not empty. (0, 0) and (1, 1) are its outer
// corners, and beyond them the border repeats. Plain arithmetic rather than a texture unit, whose
// precision differs from one device to the next.
float qd_sample(qd_sampler sampler, qd_plane plane, float2 position) {
  return qd_interpolate(plane, qd_footprint_at(plane, position), 1, 0);
}

float2 qd_sample_pair(qd_sampler sampler, qd_plane chroma, float2 position) {
  const qd_footprint at = qd_footprint_at(chroma, position);
  return (float2)(qd_interpolate(chroma, at, 2, 0), qd_interpolate(chroma, at, 2, 1));
}
