#include "module/gpk/loader.h"

#include <gtest/gtest.h>

#include "tests/support/log_capture.h"
#include "tests/support/runtime_double.h"

namespace kob::test {
namespace {

bool is_empty(const kob_gpk_module& module) {
  return !module.library_handle && !module.create_device && !module.destroy_device;
}

TEST(Loader, EachRecordHoldsItsOwnReference) {
  kob_gpk_module first;
  kob_gpk_module second;
  ASSERT_EQ(kob_gpk_load(&first), kob_success);
  ASSERT_EQ(kob_gpk_load(&second), kob_success);
  // The second record must go on working after the first has let go. Unloading an empty record or
  // a null pointer does nothing.
  kob_gpk_unload(&first);
  EXPECT_TRUE(is_empty(first));
  kob_gpk_unload(&first);
  kob_gpk_unload(nullptr);

  QdDevice* device = nullptr;
  uint32_t version = 0;
  ASSERT_EQ(second.create_device(&device, &version, nullptr), QD_SUCCESS);
  EXPECT_GE(version, 400u);
  // Destroying takes the address of the pointer and sets it to null.
  second.destroy_device(&device);
  EXPECT_EQ(device, nullptr);
  kob_gpk_unload(&second);
}

TEST(Loader, AFailedLoadSaysWhyAndLeavesNothing) {
  const struct {
    bool installed;
    const char* missing_entry;
    const char* line;
  } cases[] = {{false, "", "KOB: Tried to load (tulvix32.dll), but failed"},
               {true, "CreateQdDevice", "KOB : Failed in creating qd device"},
               {true, "DestroyQdDevice", "KOB : Failed in creating qd device"}};
  log_capture log;
  for (const auto& each : cases) {
    // A new double for each case starts the reference count afresh. When an entry point is missing
    // the library is already loaded, so the count of 0 below shows that the loader gave it back.
    runtime_double runtime;
    runtime.installed = each.installed;
    runtime.missing_entry = each.missing_entry;
    kob_gpk_module module;
    EXPECT_EQ(kob_gpk_load(&module), kob_err_not_supported);
    // Each failure logs its cause first and the error code second. Taking the lines empties the
    // log for the next case, and a null record logs the code alone.
    EXPECT_EQ(log.take_errors(),
              (lines{each.line, exception_line(kob_err_not_supported, "", "kob_gpk_load")}));
    EXPECT_TRUE(is_empty(module));
    EXPECT_EQ(runtime.library_references(), 0);
  }
  EXPECT_EQ(kob_gpk_load(nullptr), kob_err_invalid_argument);
  EXPECT_EQ(log.take_errors(), lines{exception_line(kob_err_invalid_argument, "", "kob_gpk_load")});
}

}  // namespace
}  // namespace kob::test
