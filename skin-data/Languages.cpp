/*
 * Holds the skin's fixed table of languages and hands it out as a read-only span over static
 * storage; nothing here changes it at run time.
 */
#include "skin-data/Languages.h"

namespace skindata {

namespace {

// Each entry's index equals its position in the array (0 to 16), so a language's index can be used
// to find it again. Russian is marked Latin because the Latin-script faces also cover Cyrillic.
constexpr Language kLanguages[] = {
    {0, "EN", "ENGLISH", "English", Script::Latin},
    {1, "French", "FRENCH", "Français", Script::Latin},
    {2, "German", "GERMAN", "Deutsch", Script::Latin},
    {3, "Italian", "ITALIAN", "Italiano", Script::Latin},
    {4, "Japanese", "JAPANESE", "日本語", Script::Japanese},
    {5, "Korean", "KOREAN", "한국어", Script::Korean},
    {6, "Portuguese", "PORTUGUESE", "Português", Script::Latin},
    {7, "Brazil", "PORTUGUESE_BRAZIL", "Português (Brasil)", Script::Latin},
    {8, "Russian", "RUSSIAN", "Русский", Script::Latin},
    {9, "CS", "SIMPLIFIED_CHINESE", "简体中文", Script::SimplifiedChinese},
    {10, "Spanish", "SPANISH", "Español", Script::Latin},
    {11, "CT", "TRADITIONAL_CHINESE", "繁體中文", Script::TraditionalChinese},
    {12, "Thailand", "THAILAND", "ไทย", Script::Thai},
    {13, "Malaysia", "MALAYSIA", "Bahasa Melayu", Script::Latin},
    {14, "Indonesia", "INDONESIA", "Bahasa Indonesia", Script::Latin},
    {15, "Viet_Nam", "VIET_NAM", "Tiếng Việt", Script::Latin},
    {16, "Swedish", "SWEDISH", "Svenska", Script::Latin},
};

}  // namespace

// The span views this static array, so it stays valid for the whole run of the program.
std::span<const Language> Languages() { return kLanguages; }

}  // namespace skindata
