// tools/lrgen/Grammar.cpp
#include "tools/lrgen/Grammar.h"

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

namespace lrgen {
namespace {

// Reads a grammar text in two passes. The first pass goes line by line: it records tokens and
// aliases, collects nonterminal names and keeps each production with its symbols still as text.
// Once the highest token code is known, nonterminals get the codes after it, and the second pass
// turns the kept names into codes and checks them. Chain productions are numbered last, when the
// explicit numbers are all taken. Faults tied to a line go through Fail, which puts the line
// number in front of the message.
[[noreturn]] void Fail(int line, const std::string& what) {
    throw std::runtime_error("line " + std::to_string(line) + ": " + what);
}

// A quoted name with \xHH escapes (names are Mac Roman bytes).
std::string ReadQuoted(std::istringstream& in, int line) {
    in >> std::ws;
    if (in.get() != '"') Fail(line, "a quoted name was expected");
    std::string out;
    for (;;) {
        // Kept as an int so that EOF stays distinct from every byte value, including those above
        // 127.
        int c = in.get();
        if (c == EOF) Fail(line, "unterminated name");
        if (c == '"') return out;
        // Only a backslash followed by x starts an escape; before anything else it is kept as an
        // ordinary character. The text \x8A becomes the single byte 0x8A.
        if (c == '\\' && in.peek() == 'x') {
            in.get();
            char hex[3] = {0, 0, 0};
            hex[0] = static_cast<char>(in.get());
            hex[1] = static_cast<char>(in.get());
            out.push_back(static_cast<char>(std::stoi(hex, nullptr, 16)));
            continue;
        }
        out.push_back(static_cast<char>(c));
    }
}

}  // namespace

Grammar ReadGrammar(const std::string& path) {
    std::ifstream file(path);
    if (!file) throw std::runtime_error("cannot open " + path);
    Grammar g;
    // Quoted names and bare words live in separate maps, so a token "x" and a nonterminal x do not
    // collide.
    std::map<std::string, int> quoted;   // terminal names
    std::map<std::string, int> words;    // aliases and nonterminals
    std::vector<std::string> nonterminals;
    std::string startName;
    std::set<int> numbers;
    std::string text;
    int line = 0;
    int maxToken = 0;
    // A production as read from its line: the left and right sides stay as names because they may
    // refer to nonterminals whose codes are not assigned until the whole text is read.
    struct Pending { Production p; std::vector<std::string> rhs; std::string lhs; int line; };
    std::vector<Pending> pending;

    while (std::getline(file, text)) {
        ++line;
        std::istringstream in(text);
        std::string word;
        // The line is counted before this test, so blank and comment lines still count in error
        // messages.
        if (!(in >> word) || word[0] == '#') continue;
        if (word == "token") {
            int code = 0;
            // Codes start at 1, which leaves 0 free to end the token lists that EncodeTables
            // writes.
            if (!(in >> code) || code < 1 || code > 1000) Fail(line, "bad token code");
            std::string name = ReadQuoted(in, line);
            if (quoted.count(name)) Fail(line, "token name given twice");
            quoted[name] = code;
            // The table grows to the highest code seen; codes skipped by the grammar keep an empty
            // name.
            if (static_cast<int>(g.names.size()) <= code) g.names.resize(code + 1);
            g.names[code] = name;
            std::string alias;
            if (in >> alias) words[alias] = code;
            maxToken = std::max(maxToken, code);
        } else if (word == "nonterminal") {
            while (in >> word) nonterminals.push_back(word);
        } else if (word == "start") {
            in >> startName;
        } else if (word == "eof") {
            in >> g.eofToken;
        } else if (word == "prefer-shift") {
            // The name is looked up at once, so the token line has to come before the prefer-shift
            // line that uses it.
            std::string name = ReadQuoted(in, line);
            if (!quoted.count(name)) Fail(line, "unknown token " + name);
            g.preferShift.push_back(quoted[name]);
        } else {
            Pending pd;
            pd.line = line;
            if (word == "chain") {
                pd.p.chain = true;
            } else {
                pd.p.number = std::stoi(word);
                // insert reports whether the number was new, so one call both records it and
                // catches a repeat.
                if (pd.p.number < 1 || !numbers.insert(pd.p.number).second)
                    Fail(line, "bad or repeated production number");
            }
            std::string colon;
            in >> pd.lhs >> colon;
            if (colon != ":") Fail(line, "':' expected after the left side");
            for (;;) {
                in >> std::ws;
                if (in.peek() == '"') {
                    std::string name = ReadQuoted(in, line);
                    // The leading quote marks the symbol as a quoted token for the second pass,
                    // which strips it and searches the token names instead of the bare words.
                    pd.rhs.push_back("\"" + name);
                    continue;
                }
                // A chain normally stops at the end of the line, a numbered production at "=>".
                // When the line runs out first, word holds something else, and the check after the
                // loop reports it.
                if (!(in >> word) || word == "=>") break;
                pd.rhs.push_back(word);
            }
            if (!pd.p.chain) {
                if (word != "=>") Fail(line, "'=>' expected");
                in >> pd.p.kind;
                while (in >> word) {
                    // A lone "-" stands for no children, as in "3 L : => 5 -", which gives kind 5
                    // and an empty child list.
                    if (word == "-") continue;
                    pd.p.children.push_back(std::stoi(word));
                }
            } else {
                pd.p.children = {1};
                if (pd.rhs.size() != 1) Fail(line, "a chain has one right-side symbol");
            }
            pending.push_back(pd);
        }
    }

    // Nonterminals sit directly above the tokens, which is what lets IsTerminal be a single
    // comparison. With tokens 1 to 7, the first nonterminal declared is 8 and the next is 9.
    g.firstNonterminal = maxToken + 1;
    int code = g.firstNonterminal;
    for (const std::string& n : nonterminals) {
        if (words.count(n)) Fail(0, "nonterminal named like an alias: " + n);
        words[n] = code;
        if (static_cast<int>(g.names.size()) <= code) g.names.resize(code + 1);
        g.names[code] = n;
        ++code;
    }
    g.maxSymbol = code - 1;
    if (!words.count(startName)) throw std::runtime_error("unknown start symbol");
    g.startSymbol = words[startName];
    if (g.eofToken < 1 || g.eofToken > maxToken) throw std::runtime_error("bad eof token");

    for (Pending& pd : pending) {
        // The second test refuses a token alias on the left side, since its code lies below the
        // nonterminals.
        if (!words.count(pd.lhs) || words[pd.lhs] < g.firstNonterminal)
            Fail(pd.line, "unknown nonterminal " + pd.lhs);
        pd.p.lhs = words[pd.lhs];
        for (const std::string& s : pd.rhs) {
            if (s[0] == '"') {
                if (!quoted.count(s.substr(1))) Fail(pd.line, "unknown token " + s.substr(1));
                pd.p.rhs.push_back(quoted[s.substr(1)]);
            } else {
                if (!words.count(s)) Fail(pd.line, "unknown symbol " + s);
                pd.p.rhs.push_back(words[s]);
            }
        }
        for (int c : pd.p.children)
            if (c < 1 || c > static_cast<int>(pd.p.rhs.size())) Fail(pd.line, "bad child position");
        if (pd.p.children.size() > 5) Fail(pd.line, "at most five children");
        g.productions.push_back(pd.p);
    }
    // Chains take the free production numbers from 1 on.
    int next = 1;
    // Runs after all explicit numbers are in the set, so a chain cannot take a number that a later
    // line claims. With 1, 2 and 4 in use, two chains get 3 and 5 in text order.
    for (Production& p : g.productions) {
        if (!p.chain) continue;
        while (numbers.count(next)) ++next;
        p.number = next;
        numbers.insert(next);
    }
    return g;
}

}  // namespace lrgen
