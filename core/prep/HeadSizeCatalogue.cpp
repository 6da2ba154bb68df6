/*
 * Holds the width and dot texts, paired by index (48 with 384), and the port name.
 */
#include "core/prep/HeadSizeCatalogue.h"

#include "core/prep/PortName.h"

const char g_szHeadSizeMm[kHeadSizeCount][5] = {"48", "54", "56", "72", "80", "104"};
const char g_szHeadDots[kHeadSizeCount][5] = {"384", "432", "448", "576", "640", "832"};

char g_szPortName[kPortNameBufferSize] = BROVALIN_DEFAULT_PORT_NAME;
