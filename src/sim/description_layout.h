// What a simulated-device description is made of, checked before any value
// is read: text only; each line blank, a comment, a section header of one of
// the known forms, or a KEY=VALUE line of a key its section knows; no section
// and no key of a section twice. A typo never passes silently.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace nuv::sim {

// section: the section's name as written (upper case); key: upper-cased.
using KnownKey = std::function<bool(const std::string& section, const std::string& key)>;

// Exactly SIMULATION, DEVICEn or DEVICEn.UNITk (n and k from 1, no leading zero).
bool IsDescriptionSection(const std::string& name);

// Fills sections (in file order) or sets error to the one line naming the file and what is wrong.
bool CheckDescriptionLayout(const std::string& file, const std::string& content, const KnownKey& known,
                            std::vector<std::string>& sections, std::string& error);

}  // namespace nuv::sim
