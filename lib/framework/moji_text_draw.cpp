#include "framework/moji_font.h"

#include "gra/gra_renderer.h"

namespace Zant::Framework::GraUtil {

void CMojiTextContext::flush() {
    if (batchCount == 0) return;
    batchCount = 0;
}

}  // namespace Zant::Framework::GraUtil
