// The program's settings in the registry: the saw width, the stock pane's size, the
// dimension format, the search mode, the stock file, the size of the offcuts kept and the cutting
// table's rules. They are kept machine-wide under HKEY_LOCAL_MACHINE; a user who may not write
// there keeps them under HKEY_CURRENT_USER, which is read last and so wins.
#pragma once

#include "measure/DimensionText.h"
#include "optimizer/CuttingJob.h"

#include <windows.h>

#include <span>
#include <string>
#include <string_view>

struct LumisectSettings {
    float sawWidth = 0;
    float mainWidth = 1000;
    float mainHeight = 1000;
    lumisect::DimensionFormat format =
        lumisect::DimensionFormat::Decimal; // measure/DimensionText.h
    bool showCuts = false;                  // the result dialog's "Show cuts" box
    // Calculate runs the fewest-panes search instead of the exact one.
    bool fewestPanes = false;
    // The stock file last opened or saved in the stock dialog (empty: none), read again at
    // the next start; the least size of a leftover kept as a new offcut (0 x 0: none).
    std::wstring stockFile;
    float keepOffcutWidth = 0;
    float keepOffcutHeight = 0;
    // The rules of the cutting table the plans keep (the cutting rules dialog); each is off
    // until set, and a value the dialog could not have set is passed over on reading.
    lumisect::TableRules tableRules;
};
// Reads the settings over their defaults; false when no settings key could be opened (the
// defaults stand).
bool LoadSettings(LumisectSettings& settings);
// Writes the values and FullPath; failures are silent.
void SaveSettings(const LumisectSettings& settings);

// The same under roots of the caller's choosing: LoadSettings and SaveSettings pass
// HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER, the tests keys of their own.
namespace settings_store {

// The settings key below each root.
inline constexpr const wchar_t* kKeyPath = L"Software\\Quillmere\\Lumisect";
// The most FullPath holds; a longer path is cut, and readers of the value know that limit.
inline constexpr std::size_t kMaxFullPathChars = 254;

// Starts from the defaults and reads the key under each root in turn: a later root's values
// override an earlier one's, each value on its own, and a value that is missing or of the
// wrong size changes nothing. false when the key could be opened under none of the roots.
bool LoadSettingsFrom(LumisectSettings& settings, std::span<const HKEY> roots);
// Writes the values and FullPath under the first root where the key can be created and every value
// written; false when that succeeded under none.
bool SaveSettingsTo(const LumisectSettings& settings, std::wstring_view fullPath,
                    std::span<const HKEY> roots);
// The path as FullPath stores it: at most kMaxFullPathChars characters, never half of a
// surrogate pair.
std::wstring CutFullPath(std::wstring_view path);
// The running executable's full path, cut.
std::wstring ModuleFullPath();

} // namespace settings_store
