// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

// "Clear Selected" for the roster tests and the fuzzer, through the keep rule the Players
// dialog uses (TListKeep over its list of names and the rows it removes). Plain C++.

#include "NameList.h"
#include "PlayerFile.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace KeepRule {

// The list the Players dialog holds once it has loaded a roster of these players: row i
// holds names[i], with record i as its hint.
inline TNameList LoadedList(const std::vector<std::string> &names) {
    TNameList list;
    for (std::size_t i = 0; i < names.size(); ++i)
        list.Append(names[i], static_cast<std::uint32_t>(i));
    return list;
}

// "Clear Selected" as the dialog makes it: list is its list before the removal, removed
// marks the rows it removes; asked() runs when the rebuild asks for the keep test (the
// moment the dialog takes its selected rows out).
inline void ClearSelected(TPlayerFiles &files, TNameList &list, const std::vector<bool> &removed,
                          const std::function<void()> &asked = {}) {
    std::optional<TListKeep> keep;
    KeepListedPlayers(files, [&]() -> TKeepTest {
        if (asked)
            asked();
        keep.emplace(list, removed);
        return [&keep](std::int64_t record, std::string_view name, std::int64_t newRecord) {
            return keep->Keeps(record, name, newRecord);
        };
    });
}

// The same with the names still listed given when the rebuild asks, as a list of their
// own whose rows know no record and of which nothing is removed.
inline void KeepListed(TPlayerFiles &files,
                       const std::function<std::vector<std::string>()> &listed) {
    TNameList list;
    const std::vector<bool> removed;
    ClearSelected(files, list, removed, [&] {
        for (const std::string &name : listed())
            list.Append(name);
    });
}

} // namespace KeepRule
