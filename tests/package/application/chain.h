/* Every family in turn, as a camera application would use them, over the public headers alone. */
#ifndef CHAIN_H
#define CHAIN_H

#include <kob/kob.h>

KOB_BEGIN_DECLS

/* Works on the bundled astronaut, as rgba32, with handles of its own. Returns a digest of all that
   the library answered, and ends the program when an answer is a failure or makes no sense. */
uint32_t run_chain(const kob_image* photo, kob_bool on_gpu);

KOB_END_DECLS

#endif
