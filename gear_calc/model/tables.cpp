/*
 * Defines the two lookup tables that keysOf and ratioFor read: chassis keys with their internal
 * ratio, and class keys with the final drive ratio they require, each ratio kept as the
 * comma-decimal text that a pick writes.
 */
#include "gear_calc/model/tables.h"

namespace gear_calc {

const RatioEntry chassisTable[17] = {
    {"Associated TC3", "2,5"},   {"LRP Blast TC", "2,92"},   {"Tamiya TT01 / 2", "2,6"},
    {"Yokomo BD7", "2,0"},       {"Xray T2", "1,7"},         {"Xray T3", "1,9"},
    {"Xray T4", "1,9"},          {"Xray Tx 34/20", "1,7"},   {"Xray Tx 34/16", "2,125"},
    {"Xray Tx 38/20", "1,9"},    {"Xray Tx 38/16", "2,375"}, {"Formula", "1"},
    {"Tamiya TRF 415", "2,25"},  {"Tamiya TRF 416", "2,055"}, {"Tamiya TRF 418", "1,85"},
    {"Tamiya TRF 419", "1,85"},  {"Capricorn Lab", "2,0"},
};

// The fourth key ends in a space, and ratioFor matches exactly, so only that text with its space
// finds 4,5.
const RatioEntry classTable[8] = {
    {"RCeRoma Ferrari Stock Challenge", "5,5"},
    {"RCeRoma Mini", "5,77"},
    {"RCeRoma Truck", "5,5"},
    {"RomaShock 17,5 ", "4,5"},
    {"RomaShock F1", "2,5"},
    {"XRS 13,5", "4,7"},
    {"XRS 17,5", "4,2"},
    {"XRS F1", "3,0"},
};

} // namespace gear_calc
