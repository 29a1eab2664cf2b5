// devtools/compiler/Parser.cpp
#include "devtools/compiler/Parser.h"

#include "devtools/compiler/CompileError.h"
#include "devtools/compiler/ParserTables.h"
#include "devtools/compiler/SemRec.h"
#include "devtools/compiler/Semantics.h"
#include "devtools/compiler/Symbol.h"
#include "devtools/compiler/Tokenizer.h"
#include "devtools/compiler/Tokens.h"

#include <cstring>

namespace vorl {

// Runs a table-driven shift-reduce parse over the token stream. The current state picks the step:
// a reduce state calls apply and follows the goto list, a read state stacks the token, and a look
// state only branches on it. States and semantic records sit in two parallel stacks sharing the
// index stackx, while one token is held in element 1 of the look-ahead arrays until tokenread
// marks it consumed.
int16_t statestk[kStackSize];
SemRec* lsemstk[kStackSize];
int16_t stackx = -1;
int16_t cstate = 0;
int16_t tokary[2];
SemRec* lsempary[2];
int16_t tokenx = 2;
char debugStr[256];

namespace {

constexpr int16_t kErrStackOverflow = 117;
constexpr int kMaxCode = 126;
int debugLen = 0;

void AppendDebug(const char* text) {
    while (*text && debugLen < static_cast<int>(sizeof(debugStr)) - 1) debugStr[debugLen++] = *text++;
    debugStr[debugLen] = 0;
}

}  // namespace

void ResetLookAhead() {
    tokary[0] = tokary[1] = 0;
    lsempary[0] = lsempary[1] = nullptr;
    tokenx = 2;
    stackx = -1;
}

void next_token() {
    // A held token is served again, so a look state and the read state after it see the same one.
    if (tokenx >= 2) {
        get_token();
        tokary[1] = token;
        lsempary[1] = lsemp;
        tokenx = 1;
    }
    token = tokary[1];
    lsemp = lsempary[1];
}

void tokenread() { ++tokenx; }

void parse_pushread(int16_t state, SemRec* value) {
    // Checked before the increment, so the last usable index is kStackSize - 1.
    if (stackx >= kStackSize - 1) errorStr(kErrStackOverflow, nullptr, nullptr);
    ++stackx;
    statestk[stackx] = state;
    lsemstk[stackx] = value;
}

int wrtok(int16_t code) {
    const char* name = (code >= 1 && code <= kMaxCode) ? tokchar[code] : "???";
    AppendDebug(name);
    return static_cast<int>(std::strlen(name));
}

void show_expecting(int16_t state) {
    debugLen = 0;
    debugStr[0] = 0;
    AppendDebug("Found ");
    if (token == tokIdent && lsemp && lsemp->kind == IDENT) AppendDebug(lsemp->sym->name);
    else wrtok(token);
    AppendDebug(", expecting:");
    // A running width limits the list: with nine-letter names it goes 12, 22, 32, 42, 52, so four
    // are shown and "..." follows if more remain.
    int count = 12;
    int i = statex[state];
    for (; toknum[i] != 0 && count < 50; ++i) {
        AppendDebug(" ");
        count += wrtok(toknum[i]) + 1;
    }
    if (toknum[i] != 0) AppendDebug("...");
}

void parser() {
    cstate = kStartState;
    stackx = -1;
    parse_pushread(kStartState, nullptr);
    while (cstate != 0) {
        if (cstate <= kLastReduceState) {
            const int16_t p = cstate;
            const int16_t i = statex[p];
            const int16_t pop = popno[p];
            // A one-symbol production that passes its child up has no action: its value
            // is the one already on the stack.
            const bool passUp = pop == 1 && map[p] == GENL_KIND && psmpos[psmx[p]] == 1;
            // The action runs before the stack is cut, because children are found by their
            // distance from the top.
            SemRec* v = passUp ? lsemstk[stackx] : apply(p);
            if (pop == 0) {
                // An empty production has no child slot to reuse, so its first goto entry supplies
                // the state to push.
                parse_pushread(stk_state[i], v);
                cstate = stk_tostate[i];
            } else {
                // The result takes the first child's slot and keeps that slot's state, which
                // selects the goto. With pop 3 and stackx 7, stackx becomes 5.
                stackx -= pop - 1;
                lsemstk[stackx] = v;
                const int16_t top = statestk[stackx];
                int16_t j = i;
                while (stk_state[j] != 0 && stk_state[j] != top) ++j;
                cstate = stk_tostate[j];
            }
        } else if (cstate < kFirstLookState) {
            next_token();
            int16_t i = statex[cstate];
            while (toknum[i] != 0 && toknum[i] != token) ++i;
            if (toknum[i] == 0) {
                show_expecting(cstate);
                errorStr(0, debugStr, nullptr);
            }
            parse_pushread(cstate, lsemp);
            cstate = tostate[i];
            tokenread();
        } else {
            next_token();
            int16_t i = statex[cstate];
            while (toknum[i] != 0 && toknum[i] != token) ++i;
            // No match leaves i on the terminating 0, whose tostate is the default; nothing is
            // stacked or consumed.
            cstate = tostate[i];
        }
    }
    end_sem();
}

}  // namespace vorl
