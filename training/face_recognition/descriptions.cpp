/*
 * Describes photos of faces by their landmarks and condenses the descriptors into statistics of
 * people. A photo is flipped or altered, its landmarks are regressed from a random start, and the
 * aligned face gives the descriptor. `gather_statistics` first estimates a mean, builds the
 * centring rule from it, and then sums up batch after batch how photos scatter around their
 * person's mean. `save` and `load_statistics` carry the result between runs as raw blocks.
 */
#include "training/face_recognition/descriptions.h"

#include <fstream>
#include <opencv2/imgproc.hpp>

#include "module/engines/face_recognition/landmarks/regression.h"
#include "training/common/augmentation.h"
#include "training/common/images.h"

namespace kob::training {

using namespace face_recognition;

namespace {

// Scratch memory for describing one face after another. Each thread needs its own.
struct workspace {
  fld_core core;
  aligned_face face;
  face_gradients gradients;
};

// The set is soft and evenly lit; cameras give crisper, noisier and shadier faces as well.
void vary_looks(cv::Mat& gray, cv::RNG& random) {
  if (happens(0.3, random)) {
    // The blur works in place, so it needs a copy.
    cv::Mat soft = gray.clone();
    blur(soft, 1);
    const double amount = random.uniform(0.3, 1.2);
    // Sharpens by pushing each pixel away from its blurred value: 100 against a blurred 90 becomes
    // 200 − 90 = 110 at an amount of 1.
    cv::addWeighted(gray, 1 + amount, soft, -amount, 0, gray);
  }
  if (happens(0.3, random)) shade(gray, random.uniform(0.2, 0.8), random);
  degrade(gray, 1.1, random);
}

descriptor describe_face(const cv::Mat& gray, const eye_pair& eyes, point mouth, cv::RNG& random,
                         workspace& work) {
  std::optional<face_shape> shape;
  // Each try draws a new start, from the eyes or from a simulated detection. The loop ends only
  // with a shape, so callers must pass faces on which the regression can succeed.
  while (!shape) {
    const face_region start =
        happens(0.5, random) ? simulate_eye_region(eyes, gray, 0.7, random)
                             : simulate_detection(expected_box(eyes, mouth), gray, 0.7, random);
    shape = fld_regress_landmarks(work.core, built_in_landmark_model(), as_plane(gray), start);
  }
  descriptor values;
  align_face(as_plane(gray), *shape, work.face);
  extract_landmark_descriptors(work.face, work.gradients, values);
  return values;
}

// Variant 0 is the photo as it is, 1 its mirror image, and 2 and 3 the same two with varied looks;
// higher ones repeat 2 and 3 with other draws.
descriptor describe_photo(const cv::Mat& photo, int variant, cv::RNG& random, workspace& work) {
  cv::Mat gray = photo.clone();
  // A flip leaves the eyes one pixel to the left of their places, which the regression absorbs.
  if (!is_even(variant)) cv::flip(photo, gray, 1);
  if (variant >= 2) vary_looks(gray, random);

  const auto [left, right] = celebrities::eyes;
  // The set's photos share fixed eye positions, so the mouth is estimated from them: with eyes 20
  // pixels apart, 21.4 pixels below their middle.
  const point mouth = (left + right) * 0.5f + point{0, 1.07f * (right.x - left.x)};
  return describe_face(gray, celebrities::eyes, mouth, random, work);
}

auto values_of(const descriptor& values) {
  // A view, not a copy: the descriptor must outlive it.
  return Eigen::Map<const Eigen::VectorX<int16_t>>(values.data(), descriptor_size);
}

// In 16 bits, as the library subtracts.
vector difference(const descriptor& values, const descriptor& mean) {
  // Subtracting as int avoids signed overflow, and the cast then wraps: 30000 − (−10000) = 40000
  // becomes −25536.
  return (values_of(values).cast<int>() - values_of(mean).cast<int>())
             .cast<int16_t>()
             .cast<float>() /
         sample_length;
}

// Visits the checkpoint's blocks of bytes in their order.
void for_each_block(auto& statistics, auto visit) {
  // Saving and loading share this order. The sizes come from the matrices, so a loader must give
  // them their shapes first.
  visit(statistics.mean.data(), sizeof statistics.mean);
  visit(statistics.within.data(), statistics.within.size() * sizeof(float));
  visit(statistics.means.data(), statistics.means.size() * sizeof(float));
}

}  // namespace

described_faces describe(const celebrities& set, std::span<const person> people, int variants,
                         unsigned seed) {
  described_faces faces;
  std::vector<std::string> names;
  for (size_t owner = 0; owner < people.size(); ++owner) {
    names.insert(names.end(), people[owner].begin(), people[owner].end());
    // Extends the list to cover this person's photos. With two variants, people of 3 and 2 photos
    // get six entries of 0, then four of 1.
    faces.owners.resize(names.size() * variants, owner);
  }
  faces.descriptors.resize(faces.owners.size());
#pragma omp parallel
  {
    const auto work = std::make_unique<workspace>();
#pragma omp for schedule(dynamic, 4)
    for (size_t i = 0; i < names.size(); ++i) {
      const cv::Mat photo = set.photo(names[i]);
      // Seeded by the number in the file name, so a photo gets the same draws in any batch and on
      // any thread. Names must therefore begin with a number, or `stoul` throws.
      cv::RNG random = random_stream(seed, std::stoul(fs::path(names[i]).stem()));
      for (int variant = 0; variant < variants; ++variant) {
        faces.descriptors[i * variants + variant] = describe_photo(photo, variant, random, *work);
      }
    }
  }
  return faces;
}

described_faces describe_passers_by(std::span<const labelled_face> faces, unsigned seed) {
  const auto work = std::make_unique<workspace>();
  cv::RNG random = random_stream(seed, 0);
  described_faces described;
  for (const labelled_face& face : faces) {
    // Everyone is a person of their own: the size before the push gives 0, 1, 2 and so on.
    described.owners.push_back(described.owners.size());
    described.descriptors.push_back(
        describe_face(face.gray, eyes_of(face.shape), face.shape[mouth_centre], random, *work));
  }
  return described;
}

// Finds, for each sample, the direction in which a flat sample lies from the mean. The directions
// get unit length, which `blind` relies on.
centring_rule::centring_rule(const descriptor& mean) : mean_(mean) {
  descriptor flat;
  flat.fill(flat_value);
  flat_directions_ = difference(flat, mean);
  for (int i = 0; i < descriptor_size; i += sample_values) {
    flat_directions_.segment<sample_values>(i).normalize();
  }
}

descriptor centring_rule::mean_of(const described_faces& faces) {
  descriptor mean;
  for (int i = 0; i < descriptor_size; ++i) {
    double sum = 0;
    int count = 0;
    for (const descriptor& values : faces.descriptors) {
      // Flat entries carry no measurement and would drag the mean towards `flat_value`. Each place
      // needs at least one other value, or the division below is 0 / 0.
      if (values[i] == flat_value) continue;
      sum += values[i];
      ++count;
    }
    mean[i] = static_cast<int16_t>(std::lround(sum / count));
  }
  return mean;
}

matrix centring_rule::centred(const std::vector<descriptor>& descriptors) const {
  matrix columns(descriptor_size, descriptors.size());
  for (size_t i = 0; i < descriptors.size(); ++i) {
    columns.col(i) = difference(descriptors[i], mean_);
  }
  blind(columns);
  return columns;
}

void centring_rule::blind(matrix& columns) const {
  for (auto column : columns.colwise()) {
    for (int i = 0; i < descriptor_size; i += sample_values) {
      const auto direction = flat_directions_.segment<sample_values>(i);
      auto sample = column.segment<sample_values>(i);
      // Removes the part along the flat direction, so a flat sample ends as 0 and looks like an
      // average one. For a direction of (0.6, 0.8), the sample (3, 4) has a dot product of 5 and
      // loses all of itself. Other samples lose that one dimension too, which keeps them
      // comparable.
      sample -= direction * direction.dot(sample);
    }
  }
}

person_statistics gather_statistics(const celebrities& set, int variants, unsigned seed) {
  constexpr size_t batch = 200;  // people
  const std::vector<person> people = set.people_of(share::training);
  // The mean comes from the first 600 people, plain and mirrored, so the set must have at least
  // that many. It is needed before any sample can be centred.
  person_statistics result = {
      centring_rule::mean_of(describe(set, std::span(people).first(3 * batch), 2, seed)),
      matrix::Zero(descriptor_size, descriptor_size), matrix(descriptor_size, people.size())};
  const centring_rule rule(result.mean);
  Eigen::Index photos = 0;
  for (size_t first = 0; first < people.size(); first += batch) {
    const auto some = std::span(people).subspan(first, std::min(batch, people.size() - first));
    matrix samples = rule.centred(describe(set, some, variants, seed).descriptors);
    // `describe` keeps a person's photos together, so `column` moves on by the photos of the
    // person just done, times the variants.
    for (size_t i = 0, column = 0; i < some.size(); column += some[i++].size() * variants) {
      auto own = samples.middleCols(column, some[i].size() * variants);
      vector sum = vector::Zero(descriptor_size);
      for (const auto sample : own.colwise()) sum += sample;
      result.means.col(first + i) = sum / own.cols();
      // `own` is a view into `samples`, so this leaves just the deviations from the person's mean
      // for the scatter below.
      own.colwise() -= result.means.col(first + i);
    }
    add_scatter(result.within, samples);
    photos += samples.cols();
    std::printf("%zu of %zu people\n", first + some.size(), people.size());
    std::fflush(stdout);
  }
  result.within /= photos;
  // Copies the lower triangle onto the upper one, to make the matrix symmetric.
  result.within.triangularView<Eigen::StrictlyUpper>() = result.within.transpose();
  // Makes `means` times its transpose an average over people instead of a sum.
  result.means /= std::sqrt(people.size());
  return result;
}

void save(const person_statistics& statistics, const fs::path& path) {
  std::ofstream file(path, std::ios::binary);
  file.exceptions(std::ios::failbit | std::ios::badbit);
  for_each_block(statistics, [&](const void* data, size_t size) {
    file.write(static_cast<const char*>(data), size);
  });
}

person_statistics load_statistics(const fs::path& path) {
  // The file has no header, so its length tells the number of people: after the mean come
  // `descriptor_size` columns of scatter, then one column per person.
  const size_t columns =
      (fs::file_size(path) - sizeof(descriptor)) / sizeof(float) / descriptor_size;
  person_statistics statistics = {{},
                                  matrix(descriptor_size, descriptor_size),
                                  matrix(descriptor_size, columns - descriptor_size)};
  std::ifstream file(path, std::ios::binary);
  file.exceptions(std::ios::failbit | std::ios::badbit);
  for_each_block(statistics,
                 [&](void* data, size_t size) { file.read(static_cast<char*>(data), size); });
  return statistics;
}

}  // namespace kob::training
