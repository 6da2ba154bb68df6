/*
 * Copies the requested width into m_nHeadSize only when present and within 0 to kHeadSizeCount -
 * 1; otherwise asks for a selection.
 */
#include "core/sequences/DriverSequences.h"

namespace {
const char kNoHeadSizeSelectedMessage[] = "Please select a printer from the list";
}

bool DriverSequences::ReadSelectedHeadSize() {
    if (m_request.headSize && *m_request.headSize >= 0 && *m_request.headSize < kHeadSizeCount) {
        m_nHeadSize = *m_request.headSize;
        return true;
    }
    m_ui.ShowMessage(kNoHeadSizeSelectedMessage, MessageButtons::Ok);
    return false;
}
