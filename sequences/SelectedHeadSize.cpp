/*
 * Stores the index of the first checked head size in m_nHeadSize; with none checked, shows a
 * message and leaves it unchanged.
 */
#include "sequences/DriverSequences.h"

namespace {
const char kNoHeadSizeSelectedMessage[] = "Please select a printer from the list";
}

bool DriverSequences::ReadSelectedHeadSize() {
    for (int index = 0; index < kHeadSizeCount; ++index) {
        if (m_ui.IsHeadSizeChecked(index)) {
            m_nHeadSize = index;
            return true;
        }
    }
    m_ui.ShowMessage(kNoHeadSizeSelectedMessage, MessageButtons::Ok);
    return false;
}
