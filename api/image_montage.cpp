#include "kob/image_montage.h"

#include "core/config.h"
#include "core/failure.h"
#include "module/engines/image_montage/engine.h"

using namespace kob;
using image_montage::image_montage_t;

namespace {

constexpr kob_config default_config = make_default_config("KOB 1.0.1-0 - Image Montage 1.0.0");

struct kob_image_montage_internal_t : kob_image_montage {
  owned<image_montage_t> image_montage;
};

auto* record_of(kob_image_montage* handle) {
  return static_cast<kob_image_montage_internal_t*>(handle);
}

image_montage_t& engine_of(kob_image_montage* handle) { return *record_of(handle)->image_montage; }

owned<image_montage_t> image_montage_create() {
  auto self = make_owned<image_montage_t>();
  if (!self) {
    KOB_LOG_FAILURE(kob_err_nomem,
                    "from self = (image_montage_t*)kob_calloc(1, sizeof(image_montage_t))");
  }
  return self;
}

kob_err create_image_montage(const kob_config& config, owned<image_montage_t>& engine) {
  KOB_CHECK(is_config_supported(config), kob_err_not_supported);
  engine = image_montage_create();
  KOB_TRY_ALLOC(engine, "*image_montage = image_montage_create(config)");
  return kob_success;
}

bool has_pixels(const kob_image* image) { return image && image->data && image->size != 0; }

kob_err check_format(const kob_image* image) {
  if (image->format == kob_image_format_rgba32) return kob_success;
  kob_log_error("# Current version of Blender doesnt support this input image format");
  return kob_err_not_supported;
}

// The montage is composed straight into the caller's buffer.
kob_err copy_result(const image_montage_t& engine, kob_image& result) {
  if (!result.data) {
    result = {};
    return kob_err_nomem;
  }
  kob_image output = engine.main_im.image();
  if (result.size != 0 && result.size < output.size) return kob_err_invalid_argument;
  output.data = result.data;
  engine.compose(output);
  result = output;
  return kob_success;
}

}  // namespace

kob_err kob_image_montage_get_default_config(kob_config* config) {
  return copy_config(default_config, config);
}

kob_err kob_image_montage_create(const kob_config* config, kob_image_montage** handle) try {
  KOB_CHECK_ARG(handle);
  *handle = nullptr;
  auto self = make_owned<kob_image_montage_internal_t>();
  KOB_TRY_ALLOC(self,
                "self = (kob_image_montage_internal_t*)kob_calloc(1, "
                "sizeof(kob_image_montage_internal_t))");

  const kob_config& engine_config = config ? *config : default_config;
  kob_log_set_externals_from_config(&engine_config);
  KOB_TRY(create_image_montage(engine_config, self->image_montage),
          "create_image_montage(engine_config, &self->image_montage)");
  self->version = engine_config.version;
  self->default_search_margin = image_montage_t::default_margin;
  *handle = self.release();
  return kob_success;
}
KOB_BARRIER

void kob_image_montage_destroy(kob_image_montage* handle) { destroy_owned(record_of(handle)); }

kob_err kob_image_montage_reset(kob_image_montage* handle) try {
  KOB_CHECK_ARG(handle);
  engine_of(handle).reset();
  return kob_success;
}
KOB_BARRIER

kob_err kob_image_montage_get_parameters(kob_image_montage* handle,
                                         kob_image_montage_parameters* params) {
  KOB_CHECK_ARG(handle && params);
  params->search_margin = engine_of(handle).margin;
  return kob_success;
}

kob_err kob_image_montage_set_parameters(kob_image_montage* handle,
                                         const kob_image_montage_parameters* params) {
  KOB_CHECK_ARG(handle && params);
  engine_of(handle).margin = params->search_margin;
  return kob_success;
}

kob_err kob_image_montage_set_main_image(kob_image_montage* handle, const kob_image* main_img,
                                         const kob_rect* objects, int32_t num_objects) try {
  KOB_CHECK_ARG(handle && has_pixels(main_img) && objects && num_objects > 0);
  KOB_TRY(check_format(main_img));
  KOB_TRY(engine_of(handle).main_im.load(*main_img, std::span(objects, num_objects)),
          "image_montage_set_main_image(self->image_montage, main_img->data, main_img->width, "
          "main_img->height, main_img->stride, main_img->size, objects, num_objects, "
          "main_img->rotation)");
  return kob_success;
}
KOB_BARRIER

kob_err kob_image_montage_set_sub_image(kob_image_montage* handle, const kob_image* sub_img,
                                        const kob_rect* objects, int32_t num_objects) try {
  KOB_CHECK_ARG(handle && has_pixels(sub_img) && objects && num_objects > 0);
  KOB_TRY(check_format(sub_img));
  KOB_TRY(engine_of(handle).sub_im.load(*sub_img, std::span(objects, num_objects)),
          "image_montage_set_sub_image(self->image_montage, sub_img->data, sub_img->width, "
          "sub_img->height, sub_img->stride, sub_img->size, objects, num_objects)");
  return kob_success;
}
KOB_BARRIER

kob_err kob_image_montage_run(kob_image_montage* handle, int32_t idx_on_main, int32_t idx_on_sub,
                              kob_image* result) try {
  KOB_CHECK_ARG(handle && result && idx_on_main >= 0 && idx_on_sub >= 0);
  image_montage_t& engine = engine_of(handle);
  KOB_TRY(
      engine.run(idx_on_main, idx_on_sub),
      "image_montage_run(self->image_montage, idx_on_main, idx_on_sub, self->internal_results)");
  KOB_TRY(copy_result(engine, *result), "copy_result(self->internal_results, result)");
  return kob_success;
}
KOB_BARRIER
