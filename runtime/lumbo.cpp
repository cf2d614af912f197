/*
 * Runs the `score_skin` kernel over an NV12 input and output with a model that the host supplies.
 * SetParams checks and stores the model, SetSurface stores the surfaces, and `launch` uploads the
 * model and enqueues the kernel. Parameters and both surfaces therefore have to be set before the
 * first launch, and they stay in force for later ones.
 */
#include "runtime/lumbo.h"

#include <algorithm>
#include <cstddef>

#include "embedded/lumbo_program.h"

namespace kob::runtime {

// lumbo.cl reads the records by these offsets.
static_assert(offsetof(QdLumboShape, outputs) == 116 && offsetof(QdLumboShape, falloff) == 160);
// The model is uploaded as raw bytes, so a change in either size would shift what the kernel
// reads.
static_assert(sizeof(QdLumboShape) == 288 && sizeof(QdLumboEllipse) == 5);

lumbo::lumbo(const processor& gpu, const registry& objects)
    : objects_(objects),
      scorer_(gpu, objects, program(gpu, embedded::lumbo_program()), "score_skin"),
      model_surface_(gpu, buffer_layout(sizeof(skin_model))) {}

QdStatus lumbo::SetParams(const QdLumboParams* params) {
  return status_of([&] {
    require(params != nullptr && params->block_2 != nullptr && params->block_3 != nullptr);
    skin_model model{*params->block_2};
    std::copy_n(params->block_3, QD_LUMBO_LUMA_CLASSES, model.ellipses);
    require(model.shape.stages == QD_LUMBO_STAGES && model.shape.outputs == QD_LUMBO_OUTPUTS);
    for (const QdLumboEllipse& ellipse : model.ellipses) {
      require(ellipse.radius_along > 0 && ellipse.radius_across > 0);
    }
    // Assigned only after all the checks, so refused parameters leave the former model in use.
    model_ = model;
  });
}

// OpenCL places memory without hints.
QdStatus lumbo::SetControl(QdLumboSlot /*slot*/, uint32_t /*value*/) { return QD_SUCCESS; }

// Skin scoring has no use for the second and fourth surfaces.
QdStatus lumbo::SetSurface(QdLumboSlot slot, QdSurface2D* surface) {
  return status_of([&] {
    // Checked before the slot is looked at, so a surface for an ignored slot has to be NV12 too.
    require(objects_.get<device_surface>(surface).shape().format == QD_FORMAT_NV12);
    if (slot == QdLumboSlot::input) input_ = surface;
    if (slot == QdLumboSlot::output) output_ = surface;
  });
}

void lumbo::launch() {
  require(model_.has_value());
  model_surface_.upload(reinterpret_cast<const uint8_t*>(&*model_));
  // Looked up again at each launch, as the pointers were stored by an earlier call.
  const auto& input = objects_.get<device_surface>(input_);
  const auto& output = objects_.get<device_surface>(output_);
  scorer_.launch_over(output.shape(), {&input, &model_surface_, &output});
}

}  // namespace kob::runtime
