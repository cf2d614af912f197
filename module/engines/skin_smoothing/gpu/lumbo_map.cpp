/*
 * Makes a skin map by having the runtime's Lumbo unit score an NV12 frame. Parameters and surfaces
 * are bound anew for each frame, then the frame is written, the unit enqueued, and its scores read
 * back and shifted into the context's map. The unit, its surfaces and the readback memory belong
 * to the context, so two runs on one context must not overlap.
 */
#include "module/engines/skin_smoothing/gpu/lumbo_map.h"

#include "embedded/lumbo_tables.h"
#include "module/engines/skin_smoothing/gpu/status.h"

namespace kob::skin_smoothing {
namespace {

// The unit's fixed set-up.
constexpr uint32_t lumbo_flags = 0xE4;
constexpr uint32_t block_1[16] = {0x00000000, 0x80C00820, 0x00004020, 0x01950114, 0x407D1E96,
                                  0x76156405, 0x326425AF, 0x106402C0, 0x105064A5, 0x00000000};
constexpr uint8_t block_4[2048] = {};
constexpr uint32_t input_control = 4;
constexpr uint32_t output_control = 2;

// Which of the context's surfaces go where.
enum { input_surface = 0, second_surface = 2, output_surface = 4, fourth_surface = 5 };

int configure(const lumbo_unit_t& unit) {
  lumbo_tables_t tables;
  // The embedded bytes are copied straight over the struct, so lumbo_tables_t has to match their
  // layout exactly, and they must number at least its size.
  std::memcpy(&tables, embedded::lumbo_tables().data(), sizeof tables);
  // The flags are added to those already in the table, so the needed stages and outputs are on
  // whatever it holds.
  tables.lumbo_table_2.stages |= QD_LUMBO_STAGES;
  tables.lumbo_table_2.outputs |= QD_LUMBO_OUTPUTS;
  const QdLumboParams lumbo_params = {lumbo_flags, block_1, &tables.lumbo_table_2,
                                      tables.lumbo_table_3, block_4};
  QdLumbo& lumbo = *unit.pLumbo;
  KOB_TRY_QD(lumbo.SetParams(&lumbo_params));
  KOB_TRY_QD(lumbo.SetControl(QdLumboSlot::input, input_control));
  KOB_TRY_QD(lumbo.SetControl(QdLumboSlot::output, output_control));
  KOB_TRY_QD(lumbo.SetControl(QdLumboSlot::second, input_control));
  // The slots only borrow these surfaces, which the unit goes on owning.
  KOB_TRY_QD(lumbo.SetSurface(QdLumboSlot::input, unit.pSurfLumbo[input_surface].get()));
  KOB_TRY_QD(lumbo.SetSurface(QdLumboSlot::second, unit.pSurfLumbo[second_surface].get()));
  KOB_TRY_QD(lumbo.SetSurface(QdLumboSlot::output, unit.pSurfLumbo[output_surface].get()));
  KOB_TRY_QD(lumbo.SetSurface(QdLumboSlot::fourth, unit.pSurfLumbo[fourth_surface].get()));
  return QD_SUCCESS;
}

// Moves the score for no skin to 0, so one that lies 40 above it becomes 40. The result is
// narrowed to a byte, so a score below that mark would wrap round to a high value. The map's size
// sets the loops, and the scores must cover it.
void convert_scores(plane<const uint8_t> scores, plane<uint8_t> map) {
  for (int y = 0; y < map.height; ++y) {
    std::transform(scores.row(y), scores.row(y) + map.width, map.row(y),
                   [](uint8_t score) { return score - QD_LUMBO_NO_SKIN; });
  }
}

}  // namespace

int skinsmoother_skinmap_lumbo(const nv12_buffer_t& frame, gpk_context_t& context) {
  lumbo_unit_t& unit = context.lumbo;
  QdQueue& queue = *context.pQueue;
  QdSurface2D& input = *unit.pSurfLumbo[input_surface];
  QdSurface2D& output = *unit.pSurfLumbo[output_surface];
  gpk::event done;  // not waited for: the read comes after it
  KOB_PASS(configure(unit));
  // The frame goes over as one block with no pitch given, so it needs the layout of the input
  // surface, which a buffer built with the device has.
  KOB_PASS(logged(input.WriteSurface(frame.data.data(), nullptr, QD_WHOLE_SURFACE),
                  "QD WriteSurface error"));
  KOB_PASS(
      logged(queue.EnqueueLumbo(unit.pLumbo.get(), done.from(queue)), "QD Enqueue error - Lumbo"));
  KOB_TRY_QD(output.ReadSurface(unit.pLumboOutput.data(), nullptr, QD_WHOLE_SURFACE));
  // The scores lie without padding, so the frame's width is their pitch: at a width of 100, row 3
  // starts at byte 300. The map may have a wider pitch of its own.
  convert_scores({unit.pLumboOutput.data(), frame.width, frame.height, frame.width},
                 context.pSkinMap.bytes());
  return QD_SUCCESS;
}

}  // namespace kob::skin_smoothing
