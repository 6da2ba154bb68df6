// The control identifiers: unique within each dialog, and the radio buttons contiguous so that the checked
// one is the first plus the head-size index.
#include "app/resource.h"
#include "core/prep/HeadSizeCatalogue.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;

void ExpectUnique(const std::vector<int>& ids) {
    EXPECT_EQ(std::set<int>(ids.begin(), ids.end()).size(), ids.size());
}

TEST(ResourceIds, UniqueWithinEachDialog) {
    ExpectUnique({IDC_BUTTON_INSTALL, kIdCancel, IDC_BUTTON_UNINSTALL, IDC_BUTTON_UNINSTALL_ALL,
                  IDC_RADIO_48MM, IDC_RADIO_54MM, IDC_RADIO_56MM, IDC_RADIO_72MM, IDC_RADIO_80MM,
                  IDC_RADIO_104MM});
    ExpectUnique({kIdOk, kIdCancel, IDC_PROGRESS_BAR, IDC_STATIC_COMPLETED});
    ExpectUnique({kIdOk, kIdCancel, IDC_COMBO_PORTS});
    ExpectUnique({IDD_BROVALINPRINTINSTALLER_DIALOG, IDD_PRINTER_INSTALL_PROGRESS, IDD_PRINTER_PORT_SELECTION,
                  IDR_MAINFRAME, IDB_BANNER});
}

TEST(ResourceIds, RadioButtonsFollowTheHeadSizeIndex) {
    const int radios[kHeadSizeCount] = {IDC_RADIO_48MM, IDC_RADIO_54MM, IDC_RADIO_56MM,
                                        IDC_RADIO_72MM, IDC_RADIO_80MM, IDC_RADIO_104MM};
    for (int index = 0; index < kHeadSizeCount; ++index)
        EXPECT_EQ(radios[index], IDC_RADIO_48MM + index);
}

} // namespace
