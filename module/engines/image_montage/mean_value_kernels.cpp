#include "module/engines/image_montage/mean_value_kernels.h"

#include <bit>

#include "module/engines/image_montage/tables.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "module/engines/image_montage/mean_value_kernels.cpp"
#include <hwy/foreach_target.h>
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace kob::image_montage::HWY_NAMESPACE {
namespace {

namespace hn = hwy::HWY_NAMESPACE;

constexpr hn::CappedTag<int32_t, 16> d32;
constexpr hn::RebindToUnsigned<decltype(d32)> du32;
constexpr hn::RebindToFloat<decltype(d32)> df;
constexpr hn::Repartition<int16_t, decltype(d32)> d16;
using ints = hn::Vec<decltype(d32)>;
using rays = hn::Vec<decltype(d16)>;  // pairs of x and y

constexpr int lanes = hn::MaxLanes(d32);
constexpr int window = 2 * lanes;  // border points examined in one step

// A step needs the result of the one before, so the walks of several nodes take turns.
constexpr int walks_at_once = 8;

constexpr int channel_bits = 10;  // of a packed difference

struct short_point {
  int16_t x;
  int16_t y;
};

short_point shorten(kob_point p) { return {static_cast<int16_t>(p.x), static_cast<int16_t>(p.y)}; }

int32_t pack(const colour_difference& difference) {
  const auto field = [&](int k) {
    return (difference[k] & ((1 << channel_bits) - 1)) << (k * channel_bits);
  };
  return field(0) | field(1) | field(2);
}

template <int Channel>
HWY_INLINE ints unpack(ints packed) {
  return hn::ShiftRight<32 - channel_bits>(
      hn::ShiftLeft<32 - (Channel + 1) * channel_bits>(packed));
}

HWY_INLINE ints all(int32_t value) { return hn::Set(d32, value); }
HWY_INLINE rays all(short_point p) { return hn::BitCast(d16, all(std::bit_cast<int32_t>(p))); }
HWY_INLINE rays load(const short_point* points) { return hn::LoadU(d16, &points->x); }

HWY_INLINE ints dot(rays a, rays b) {
  ints odd = hn::Zero(d32);
  const ints even = hn::ReorderWidenMulAccumulate(d32, a, b, hn::Zero(d32), odd);
  return hn::RearrangeToOddPlusEven(even, odd);
}

HWY_INLINE rays perpendicular(rays r) {
  return hn::BitCast(d16, hn::RotateRight<16>(hn::BitCast(du32, r))) * all(short_point{1, -1});
}

// An estimate that was rounded to the nearest float can be one too large. Its remainder, which is
// right even where the products wrap, then says so.
HWY_INLINE ints corrected(hn::Vec<decltype(df)> estimate, auto remainder_of) {
  const ints whole = hn::ConvertTo(d32, estimate);
  return whole + hn::BroadcastSignBit(remainder_of(whole));
}

// (a << Bits) / b
template <int Bits>
HWY_INLINE ints scaled_quotient(ints a, ints b) {
  return corrected(hn::ConvertTo(df, a) * hn::Set(df, 1 << Bits) / hn::ConvertTo(df, b),
                   [&](ints quotient) HWY_ATTR { return hn::ShiftLeft<Bits>(a) - quotient * b; });
}

// SqrtQ10(). Within its table that is the root in Q11, rounded; beyond, the root in Q2.
HWY_INLINE ints sqrt_q10(ints v) {
  const auto is_tabled = v < all(max_tabled_square + 1);
  const ints scale = hn::IfThenElse(is_tabled, all(1 << 11), all(1 << 2));
  const ints root = corrected(hn::Sqrt(hn::ConvertTo(df, v)) * hn::ConvertTo(df, scale),
                              [&](ints r) HWY_ATTR { return v * scale * scale - r * r; });
  return hn::IfThenElse(is_tabled, hn::ShiftRight<1>(root + all(1)), hn::ShiftLeft<8>(root));
}

HWY_INLINE ints tan_half(rays a, rays b) {
  const ints along = hn::Abs(dot(a, b));
  const ints across = hn::Abs(dot(perpendicular(a), b));
  const ints slope = scaled_quotient<slope_bits>(hn::Min(along, across), hn::Max(along, across));
  const ints offset = hn::IfThenZeroElse(along > across, all(first_steep_slope));
  return hn::GatherIndex(d32, tan_half_of_slope.data(), slope + offset);
}

// A bit for each point of a window that the node sees far enough from `sample`.
HWY_INLINE uint32_t points_apart(const short_point* points, short_point node, short_point sample) {
  const rays ahead = all(sample) - all(node);
  const rays aside = perpendicular(ahead);
  uint32_t close = 0;
  for (int i = 0; i < window; i += lanes) {
    const rays r = load(points + i) - all(node);
    const ints scaled = hn::Abs(dot(ahead, r)) * all(min_sample_slope) + all(slope_one - 1);
    const ints least = hn::BitCast(d32, hn::ShiftRight<slope_bits>(hn::BitCast(du32, scaled)));
    std::array<uint8_t, 8> bits{};
    hn::StoreMaskBits(d32, hn::Abs(dot(aside, r)) < least, bits.data());
    close |= static_cast<uint32_t>(std::bit_cast<uint64_t>(bits)) << i;
  }
  return close ^ (UINT32_MAX >> (32 - window));
}

// So many points after a sample are within 5° of it for certain, as each moves by at most √2.
HWY_INLINE int points_surely_close(short_point node, short_point sample) {
  return std::max(std::abs(sample.x - node.x), std::abs(sample.y - node.y)) * 15 >> 8;
}

// One node's way along the border, and the samples that it has taken.
struct walk {
  short_point node;
  int next;  // the first point not yet examined
  int count;
  short_point* points;   // samples start at 1; 0 is the point that closes the loop before them
  int32_t* differences;  // packed, at the same places
  int32_t* tangents;     // of half the angle from each point to the next
};

class node_evaluator {
 public:
  // All points, the spare ones too, are points of the border, so that no lane sees a ray of length
  // 0.
  bool prepare(const MVCBoundaryInfo& boundary) {
    length_ = static_cast<int>(boundary.points.size());
    const size_t padded = length_ + 2 * window;
    const size_t rows = 1 + walks_at_once;
    if (!point_rows_.allocate(rows * padded, shorten(boundary.points[0])) ||
        !value_rows_.allocate(2 * rows * padded, 0)) {
      return false;
    }
    points_ = point_rows_.data() + window;
    differences_ = value_rows_.data();
    std::ranges::transform(boundary.points, points_, shorten);
    std::ranges::transform(boundary.diffs, differences_, pack);
    for (size_t i = 1; i < rows; ++i) {
      walks_[i - 1] = {.points = &point_rows_[i * padded],
                       .differences = &value_rows_[i * padded],
                       .tangents = &value_rows_[(rows + i) * padded]};
    }
    return true;
  }

  // Up to `walks_at_once` nodes.
  void evaluate(std::span<const kob_point> nodes, plane<correction> membrane) {
    const std::span<walk> walks(walks_.data(), nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) start(walks[i], shorten(nodes[i]));
    take_samples(walks);
    for (const walk& w : walks) measure_angles(w);
    for (const walk& w : walks) membrane.at(w.node.x, w.node.y) = weigh_samples(w);
  }

 private:
  // The last point that is far enough from the first, or else the first itself: an angle of 0.
  short_point closing_point(short_point node) const {
    for (int first = length_ - window; first > -window; first -= window) {
      const uint32_t apart = points_apart(points_ + first, node, points_[0]);
      if (apart != 0) return points_[first + 31 - std::countl_zero(apart)];
    }
    return points_[0];
  }

  void start(walk& w, short_point node) const {
    w.node = node;
    w.next = first_candidate;
    w.count = 1;
    w.points[0] = closing_point(node);
    w.points[1] = points_[0];
    w.differences[1] = differences_[0];
  }

  // Free of branches, whose outcome nothing could predict: a point is always written down, and
  // counted only when it is a sample.
  void take_samples(std::span<walk> walks) const {
    const short_point* points = points_;
    const int32_t* differences = differences_;
    const int length = length_;
    for (int slowest = 0; slowest < length;) {
      slowest = length;
      for (walk& w : walks) {
        const short_point node = w.node;
        const int count = w.count;
        const uint32_t apart = points_apart(points + w.next, node, w.points[count]);
        const int i = w.next + std::countr_zero(apart | 1u << (window - 1));
        const int taken = static_cast<int>(apart != 0) & static_cast<int>(i < length);
        const short_point point = points[i];
        const int next = std::min(i + 1 + taken * points_surely_close(node, point), length);
        w.points[count + 1] = point;
        w.differences[count + 1] = differences[i];
        w.count = count + taken;
        w.next = next;
        slowest = std::min(slowest, next);
      }
    }
  }

  static void measure_angles(const walk& w) {
    const rays node = all(w.node);
    for (int i = 0; i < w.count; i += lanes) {
      hn::StoreU(tan_half(load(w.points + i) - node, load(w.points + i + 1) - node), d32,
                 w.tangents + i);
    }
  }

  // The last sample has no weight.
  static correction weigh_samples(const walk& w) {
    ints total = all(0);
    std::array<ints, 3> sums = {total, total, total};
    for (int i = 1; i < w.count; i += lanes) {
      const rays r = load(w.points + i) - all(w.node);
      const ints tangents = hn::LoadU(d32, w.tangents + i - 1) + hn::LoadU(d32, w.tangents + i);
      const ints weight =
          hn::IfThenElseZero(hn::FirstN(d32, std::min(w.count - i, lanes)),
                             scaled_quotient<weight_bits>(tangents, sqrt_q10(dot(r, r))));
      const ints packed = hn::LoadU(d32, w.differences + i);
      sums[0] += unpack<0>(packed) * weight;
      sums[1] += unpack<1>(packed) * weight;
      sums[2] += unpack<2>(packed) * weight;
      total += weight;
    }
    const auto sum = [](ints v) HWY_ATTR { return hn::GetLane(hn::SumOfLanes(d32, v)); };
    return weighted_mean<int32_t>({sum(sums[0]), sum(sums[1]), sum(sums[2])}, sum(total));
  }

  buffer<short_point> point_rows_;
  buffer<int32_t> value_rows_;
  short_point* points_ = nullptr;  // the border, with a window of its first point on either side
  int32_t* differences_ = nullptr;
  int length_ = 0;
  std::array<walk, walks_at_once> walks_{};
};

}  // namespace

bool evaluate_nodes_narrow(const MVCBoundaryInfo& boundary, std::span<const kob_point> nodes,
                           plane<correction> membrane) {
  node_evaluator evaluator;
  if (!evaluator.prepare(boundary)) return false;
  for (size_t i = 0; i < nodes.size(); i += walks_at_once) {
    evaluator.evaluate(nodes.subspan(i, std::min<size_t>(walks_at_once, nodes.size() - i)),
                       membrane);
  }
  return true;
}

}  // namespace kob::image_montage::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace kob::image_montage {

HWY_EXPORT(evaluate_nodes_narrow);

bool evaluate_nodes_narrow(const MVCBoundaryInfo& boundary, std::span<const kob_point> nodes,
                           plane<correction> membrane) {
  return HWY_DYNAMIC_DISPATCH(evaluate_nodes_narrow)(boundary, nodes, membrane);
}

}  // namespace kob::image_montage
#endif
