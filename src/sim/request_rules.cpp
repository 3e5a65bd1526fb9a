/*
 * Parses one request-fault rule from a line of words into a RequestRule. The line must start with
 * a request kind. Any number of "@address" and "#occurrence" words follow, and a later one of the
 * same sort overrides an earlier one. Then comes exactly one effect name, checked against the
 * kinds that effect can act on, and, for FAIL only, a number of failing attempts. The caller's
 * rule is written only when the whole line parses; otherwise why gets the reason.
 */
#include "sim/request_rules.h"

#include <sstream>
#include <utility>
#include <vector>

#include "sim/description_reader.h"

namespace nuv::sim {

namespace {

using K = RequestKind;

struct EffectName {
    const char* name;
    RuleEffect effect;
    std::vector<RequestKind> kinds;   // empty: every kind
};

// Names match whole words, with case counted. An empty kinds list lets the effect act on any kind;
// the others are refused for kinds not listed.
const EffectName kEffects[] = {
    {"FAIL", RuleEffect::Fail, {}},
    {"TOOK", RuleEffect::Took, {}},
    {"IGNORE", RuleEffect::Ignore, {}},
    {"UNPLUG", RuleEffect::Unplug, {}},
    {"THENUNPLUG", RuleEffect::ThenUnplug, {}},
    {"STALE", RuleEffect::Stale, {K::Handshake, K::ParameterControl, K::ReadMemory, K::PageBufferChecksum, K::ReadFlash}},
    {"CORRUPT", RuleEffect::Corrupt,
     {K::LoadPageBuffer, K::WriteMemory, K::ReadMemory, K::ReadFlash, K::Handshake, K::ParameterControl}},
    {"WRONG", RuleEffect::Wrong, {K::PageBufferChecksum, K::ReadMemory, K::ReadFlash}},
};

// Only these kinds accept an "@address" word; for any other kind the address word is refused.
bool HasAddress(RequestKind kind) {
    return kind == K::ReadMemory || kind == K::WriteMemory || kind == K::EraseBlocks || kind == K::ProgramPage ||
           kind == K::ReadFlash;
}

bool Fits(const EffectName& effect, RequestKind kind) {
    if (effect.kinds.empty()) return true;
    for (RequestKind k : effect.kinds)
        if (k == kind) return true;
    return false;
}

// Zero is refused, since occurrences count from 1 and a rule failing zero attempts would do
// nothing.
bool Positive(const std::string& text, uint32_t& value) { return ParseDescriptionNumber(text, value) && value != 0; }

// "#3", "#2-4" or "#2-".
bool ReadOccurrences(const std::string& text, RequestRule& rule) {
    const auto dash = text.find('-');
    // The first number runs from after '#' up to the dash. For "#2-4", dash is 2, so substr(1, 1)
    // is "2".
    if (!Positive(text.substr(1, dash == std::string::npos ? std::string::npos : dash - 1), rule.first)) return false;
    rule.last = rule.first;
    if (dash == std::string::npos) return true;
    if (dash + 1 == text.size()) {
        rule.last = RequestRule::kAll;
        return true;
    }
    // "#2-4" gives first 2 and last 4. "#4-2" is refused, and "#3" gives first = last = 3.
    return Positive(text.substr(dash + 1), rule.last) && rule.last >= rule.first;
}

bool Refuse(std::string& why, std::string text) {
    why = std::move(text);
    return false;
}

}  // namespace

bool ParseRequestRule(const std::string& text, RequestRule& rule, std::string& why) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    RequestRule read;
    size_t at = 0;
    const auto kind = at < words.size() ? RequestKindNamed(words[at++]) : std::nullopt;
    if (!kind) return Refuse(why, "does not start with a request name");
    read.kind = *kind;
    // Words read with >> are never empty, so word[0] is always there.
    for (; at < words.size() && (words[at][0] == '@' || words[at][0] == '#'); ++at) {
        const std::string& word = words[at];
        if (word[0] == '@') {
            uint32_t address = 0;
            if (!HasAddress(read.kind)) return Refuse(why, "gives an address to a request without one");
            if (!ParseDescriptionNumber(word.substr(1), address)) return Refuse(why, "has a bad address " + word);
            read.address = address;
        } else if (!ReadOccurrences(word, read)) {
            return Refuse(why, "has a bad occurrence " + word + " (#n, #n-m or #n-, counted from 1)");
        }
    }
    const EffectName* effect = nullptr;
    for (const EffectName& e : kEffects)
        if (at < words.size() && words[at] == e.name) effect = &e;
    if (effect == nullptr) return Refuse(why, "names no effect (FAIL, TOOK, IGNORE, UNPLUG, THENUNPLUG, STALE, CORRUPT, WRONG)");
    if (!Fits(*effect, read.kind)) return Refuse(why, std::string("gives ") + effect->name + " to a request it cannot act on");
    read.effect = effect->effect;
    ++at;
    // When the count is left out, failingAttempts keeps kAll, so every attempt fails. Other
    // effects take no count, and a number after them is refused as an extra word.
    if (read.effect == RuleEffect::Fail && at < words.size()) {
        if (!Positive(words[at++], read.failingAttempts)) return Refuse(why, "has a bad number of failing attempts");
    }
    if (at != words.size()) return Refuse(why, "has more words than a rule takes");
    // read starts from the defaults, so words left out keep them: occurrences 1 to kAll, and no
    // address.
    rule = read;
    return true;
}

}  // namespace nuv::sim
