/*
 * Declares a unit that keeps its model and surfaces between launches and owns the kernel that it
 * runs.
 */
#pragma once

#include "runtime/kernel.h"

namespace kob::runtime {

// The video-enhancement unit, as a kernel of the runtime's own.
class lumbo final : public QdLumbo, public object {
 public:
  lumbo(const processor& gpu, const registry& objects);

  QdStatus SetParams(const QdLumboParams* params) override;
  QdStatus SetControl(QdLumboSlot slot, uint32_t value) override;
  QdStatus SetSurface(QdLumboSlot slot, QdSurface2D* surface) override;

  void launch();

 private:
  struct skin_model {
    QdLumboShape shape;
    QdLumboEllipse ellipses[QD_LUMBO_LUMA_CLASSES];
  };

  const registry& objects_;
  kernel scorer_;
  device_surface model_surface_;
  // Empty until SetParams first succeeds; `launch` fails while it is.
  std::optional<skin_model> model_;
  // Handles that the unit does not own; `launch` resolves them through `objects_`.
  QdSurface2D* input_ = nullptr;
  QdSurface2D* output_ = nullptr;
};

}  // namespace kob::runtime
