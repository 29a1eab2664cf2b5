// tools/lrgen/TableWriter.cpp
#include "tools/lrgen/TableWriter.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>

namespace lrgen {
namespace {

// How one LR state appears in the tables.
struct Shape {
    // Reduce and EmptyReduce have one possible reduction and no shifts, so they need no token
    // list. Read only shifts. Look has to choose by the next token, between several reductions or
    // between reducing and shifting.
    enum Kind { Accept, Reduce, EmptyReduce, Read, Look } kind = Read;
    int entry = 0;     // the state a transition to it goes to
    int key = 0;       // the state the stack holds for a symbol read in it
    int read = 0;      // its read state, when it shifts
    int look = 0;      // its look state
    // Index of the single production of a Reduce or EmptyReduce state; -1 for the other kinds.
    int reduceProd = -1;
};

}  // namespace

// Numbers the states first and fills the lists afterwards, since a list can refer to a state that
// comes later. Numbers fall into three consecutive ranges: reduce states, read states, look
// states. Each list is a run of pairs in two parallel arrays, and statex holds the index where the
// list of a state starts.
Tables EncodeTables(const Grammar& g, const Automaton& a) {
    Tables t;
    const std::vector<Production>& prods = g.productions;
    int maxNumber = 0;
    std::set<int> used;
    for (const Production& p : prods) {
        maxNumber = std::max(maxNumber, p.number);
        used.insert(p.number);
    }
    // Per-context reduce states of empty productions take free numbers, then new ones.
    int nextFree = 1;
    // Returns the lowest unused number from 1 up, so gaps in the grammar's numbering are filled
    // before the range grows. With productions 1, 2 and 3 the first call gives 4.
    auto newReduceState = [&]() {
        while (used.count(nextFree)) ++nextFree;
        used.insert(nextFree);
        return nextFree;
    };
    std::map<int, int> reduceProdOf;   // reduce state -> production index
    for (int i = 0; i < static_cast<int>(prods.size()); ++i) reduceProdOf[prods[i].number] = i;

    const int n = static_cast<int>(a.states.size());
    std::vector<Shape> shape(n);
    // context reduce states: (state, production) -> reduce state
    std::map<std::pair<int, int>, int> emptyState;
    // An empty production pops nothing, so the state it is reduced in already settles where it
    // goes next; each pair of state and production therefore gets its own reduce state. The number
    // is remembered, so later calls for the same pair return the same one.
    auto emptyReduce = [&](int st, int prod) {
        auto key = std::make_pair(st, prod);
        if (!emptyState.count(key)) {
            emptyState[key] = newReduceState();
            reduceProdOf[emptyState[key]] = prod;
        }
        return emptyState[key];
    };
    auto reduceStateFor = [&](int st, int prod) {
        return prods[prod].rhs.empty() ? emptyReduce(st, prod) : prods[prod].number;
    };

    // Pass 1: kinds and reduce-state numbers.
    for (int st = 0; st < n; ++st) {
        const LrState& s = a.states[st];
        Shape& sh = shape[st];
        std::set<int> reduceProds;
        for (const auto& [tok, prod] : s.reduces) reduceProds.insert(prod);
        if (s.accept && s.shifts.empty() && s.reduces.empty()) {
            sh.kind = Shape::Accept;
        } else if (s.accept) {
            // Happens when the start symbol begins one of its own productions: with Goal : Goal x,
            // the state after Goal could both accept and shift x.
            throw std::runtime_error("the accepting state has other actions");
        } else if (s.shifts.empty() && reduceProds.size() == 1) {
            int prod = *reduceProds.begin();
            sh.reduceProd = prod;
            if (prods[prod].rhs.empty()) {
                sh.kind = Shape::EmptyReduce;
                // The nonterminal produced here is read in this same state, so the reduce state
                // also serves as its key in the goto lists.
                sh.entry = sh.key = emptyReduce(st, prod);
            } else {
                if (!s.gotos.empty()) throw std::runtime_error("a reduce state with gotos");
                sh.kind = Shape::Reduce;
                // Transitions lead straight to the production's number, with no read or look state
                // between. Nothing is read in such a state, so its key stays 0.
                sh.entry = prods[prod].number;
            }
        } else if (reduceProds.empty()) {
            sh.kind = Shape::Read;
        } else {
            sh.kind = Shape::Look;
            // Called only to reserve numbers: every per-context reduce state must exist before
            // lastReduceState is fixed below, or its number would fall into the read range.
            for (int prod : reduceProds) reduceStateFor(st, prod);
        }
    }
    t.lastReduceState = *used.rbegin();
    int next = t.lastReduceState + 1;
    for (int st = 0; st < n; ++st) {
        Shape& sh = shape[st];
        // A look state that can also shift gets a read state as its partner, because looking does
        // not consume the token.
        if (sh.kind == Shape::Read || (sh.kind == Shape::Look && !a.states[st].shifts.empty()))
            sh.read = next++;
    }
    t.firstLookState = next;
    for (int st = 0; st < n; ++st) {
        Shape& sh = shape[st];
        // Look states are numbered in this second loop, after all read states, which keeps each
        // range unbroken.
        if (sh.kind == Shape::Read) sh.entry = sh.key = sh.read;
        if (sh.kind == Shape::Look) {
            sh.look = sh.entry = next++;
            // After a shift the parser has come through the read state, so that one is the key
            // when it exists; a look state without shifts is its own key.
            sh.key = sh.read ? sh.read : sh.look;
        }
    }
    t.stateCount = next;
    t.startState = shape[0].read;
    // An empty production that can be reduced before the first token makes state 0 another kind
    // and is refused.
    if (shape[0].kind != Shape::Read) throw std::runtime_error("the start state must only read");

    t.statex.assign(t.stateCount, 0);
    // Token lists of read and look states.
    for (int st = 0; st < n; ++st) {
        const LrState& s = a.states[st];
        const Shape& sh = shape[st];
        if (sh.read) {
            t.statex[sh.read] = static_cast<int>(t.toknum.size());
            for (const auto& [tok, target] : s.shifts) {
                t.toknum.push_back(tok);
                t.tostate.push_back(shape[target].entry);
            }
            // Token codes start at 1, so 0 ends the list. Its partner in tostate is 0 here, while
            // a look list keeps its default state in that place.
            t.toknum.push_back(0);
            t.tostate.push_back(0);
        }
        if (sh.look) {
            // The default is the action that the most look-ahead tokens take: the read
            // state (for all the tokens it shifts) or one reduction; a tie goes to the
            // read state, so that a wrong token gets the read state's expected tokens.
            std::map<int, int> count;
            for (const auto& [tok, prod] : s.reduces) ++count[reduceStateFor(st, prod)];
            int defaultState = sh.read;
            // The read state starts as the best choice with its number of shift tokens, and a
            // reduction must beat it strictly. With 2 shift tokens and a reduction on 3, the
            // reduction becomes the default and only the 2 shift tokens are listed.
            int best = sh.read ? static_cast<int>(s.shifts.size()) : 0;
            for (const auto& [state, c] : count)
                if (c > best) {
                    best = c;
                    defaultState = state;
                }
            t.statex[sh.look] = static_cast<int>(t.toknum.size());
            std::map<int, int> entries;   // token -> state, in token order
            for (const auto& [tok, prod] : s.reduces) entries[tok] = reduceStateFor(st, prod);
            if (sh.read)
                for (const auto& [tok, target] : s.shifts) entries[tok] = sh.read;
            for (const auto& [tok, target] : entries) {
                if (target == defaultState) continue;
                t.toknum.push_back(tok);
                t.tostate.push_back(target);
            }
            t.toknum.push_back(0);
            t.tostate.push_back(defaultState);
        }
    }
    // Goto lists: one per nonterminal for the reduce states of its productions, one
    // fixed entry for each per-context reduce state of an empty production.
    std::map<int, std::vector<std::pair<int, int>>> gotoByLhs;   // lhs -> (key, entry)
    // Records, for each state with a goto on a nonterminal, the key found on the stack and the
    // entry to go to; accepting is written as 0.
    for (int st = 0; st < n; ++st)
        for (const auto& [sym, target] : a.states[st].gotos)
            gotoByLhs[sym].push_back({shape[st].key, shape[target].kind == Shape::Accept ? 0 : shape[target].entry});
    std::map<int, int> gotoIndex;
    for (const auto& [lhs, list] : gotoByLhs) {
        std::map<int, int> count;
        for (const auto& [key, entry] : list) ++count[entry];
        // Starting from the first entry and replacing it only on a higher count makes the choice
        // repeatable. For entries 12, 12 and 15, only the key for 15 is listed, and the closing
        // pair with key 0 holds 12.
        int best = list.front().second;
        for (const auto& [entry, c] : count)
            if (c > count[best]) best = entry;
        gotoIndex[lhs] = static_cast<int>(t.stkState.size());
        for (const auto& [key, entry] : list) {
            if (entry == best) continue;
            t.stkState.push_back(key);
            t.stkTostate.push_back(entry);
        }
        t.stkState.push_back(0);
        t.stkTostate.push_back(best);
    }
    t.popno.assign(t.lastReduceState + 1, 0);
    t.map.assign(t.lastReduceState + 1, 0);
    t.psmx.assign(t.lastReduceState + 1, 0);
    t.psmpos.push_back(0);   // entry 0: no children (unused reduce numbers)
    for (const auto& [state, prod] : reduceProdOf) {
        const Production& p = prods[prod];
        t.popno[state] = static_cast<int>(p.rhs.size());
        t.map[state] = p.kind;
        t.psmx[state] = static_cast<int>(t.psmpos.size());
        t.psmpos.push_back(static_cast<int>(p.children.size()));
        // Turns a 1-based position into a distance from the top of the stack. In a right side of
        // three symbols, child 2 becomes 3 - 2 = 1, one below the top.
        for (int c : p.children) t.psmpos.push_back(static_cast<int>(p.rhs.size()) - c);
        if (!p.rhs.empty()) {
            // All productions pass through here, even unreachable ones, so a nonterminal that no
            // state has a goto for is reported if it has a nonempty production.
            if (!gotoIndex.count(p.lhs)) throw std::runtime_error("no goto for " + g.names[p.lhs]);
            t.statex[state] = gotoIndex[p.lhs];
        }
    }
    for (const auto& [key, state] : emptyState) {
        const auto [st, prod] = key;
        // The empty production came into this state because its left side stands after a dot
        // there, so the goto exists.
        int target = a.states[st].gotos.at(prods[prod].lhs);
        t.statex[state] = static_cast<int>(t.stkState.size());
        // A single pair without a closing 0: only one key is possible for this reduce state.
        t.stkState.push_back(shape[st].key);
        t.stkTostate.push_back(shape[target].kind == Shape::Accept ? 0 : shape[target].entry);
    }
    return t;
}

namespace {

void WriteArray(std::ofstream& out, const char* name, const std::vector<int>& v) {
    out << "const int16_t " << name << "[" << v.size() << "] = {";
    for (size_t i = 0; i < v.size(); ++i) {
        if (i % 16 == 0) out << "\n   ";
        out << " " << v[i] << ",";
    }
    out << "\n};\n\n";
}

std::string CString(const std::string& s) {
    std::string out = "\"";
    // Read as unsigned so that bytes above 127 reach the octal branch with their proper value;
    // 0x8A is written as \212.
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 32 || c > 126) {
            // Three octal digits end the escape by themselves, whatever follows.
            out += '\\';
            out += static_cast<char>('0' + (c >> 6));
            out += static_cast<char>('0' + ((c >> 3) & 7));
            out += static_cast<char>('0' + (c & 7));
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

}  // namespace

void WriteTables(const Grammar& g, const Tables& t, const std::string& path) {
    // Checked before the file is opened, so an entry out of range leaves an existing output
    // untouched.
    for (const std::vector<int>* v : {&t.statex, &t.toknum, &t.tostate, &t.stkState, &t.stkTostate})
        for (int x : *v)
            if (x < -32768 || x > 32767) throw std::runtime_error("a table entry does not fit 16 bits");
    std::ofstream out(path);
    if (!out) throw std::runtime_error("cannot write " + path);
    out << "// Parser tables of the Vorl compiler, made by tools/lrgen from\n"
           "// devtools/compiler/vorl.grammar at build time.\n"
           "#include \"devtools/compiler/ParserTables.h\"\n\nnamespace vorl {\n\n";
    out << "const int16_t kLastReduceState = " << t.lastReduceState << ";\n";
    out << "const int16_t kFirstLookState = " << t.firstLookState << ";\n";
    out << "const int16_t kStateCount = " << t.stateCount << ";\n";
    out << "const int16_t kStartState = " << t.startState << ";\n\n";
    WriteArray(out, "statex", t.statex);
    WriteArray(out, "toknum", t.toknum);
    WriteArray(out, "tostate", t.tostate);
    WriteArray(out, "stk_state", t.stkState);
    WriteArray(out, "stk_tostate", t.stkTostate);
    WriteArray(out, "popno", t.popno);
    WriteArray(out, "map", t.map);
    WriteArray(out, "psmx", t.psmx);
    WriteArray(out, "psmpos", t.psmpos);
    out << "const char* const tokchar[" << g.maxSymbol + 1 << "] = {\n";
    for (int i = 0; i <= g.maxSymbol; ++i) {
        // The array runs over every code from 0 to maxSymbol, and unused codes get an empty
        // string, so a symbol code can index it directly.
        std::string name = i < static_cast<int>(g.names.size()) ? g.names[i] : "";
        out << "    " << CString(name) << ",\n";
    }
    out << "};\n\n}  // namespace vorl\n";
}

}  // namespace lrgen
