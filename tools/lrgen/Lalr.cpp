// tools/lrgen/Lalr.cpp
#include "tools/lrgen/Lalr.h"

#include <algorithm>
#include <bitset>
#include <stdexcept>
#include <string>

namespace lrgen {
namespace {

using TokenSet = std::bitset<256>;

// Builds the automaton in stages that depend on each other. The constructor computes which symbols
// can vanish and their FIRST sets; Build then creates the LR(0) states, spreads look-ahead tokens
// between them until nothing changes, and turns the result into actions, throwing on a conflict.
// The stages share three lists indexed by state: the kernel items, the transitions and one
// look-ahead set for each kernel item. Full item sets are not stored but recomputed from the
// kernels by the two closure functions.
struct Item {
    int prod;   // index into the production list; -1 is the start production
    int dot;
    // This order serves to sort kernels, so that two kernels with the same items compare equal as
    // vectors.
    bool operator<(const Item& o) const { return prod != o.prod ? prod < o.prod : dot < o.dot; }
    bool operator==(const Item& o) const { return prod == o.prod && dot == o.dot; }
};

class Builder {
public:
    explicit Builder(const Grammar& g) : g_(g) {
        // TokenSet has bits 0 to 255, so a code of 256 or more has no bit. The grammar reader
        // accepts larger token codes; this is where they are stopped.
        if (g.maxSymbol >= 256) throw std::runtime_error("too many symbols");
        byLhs_.resize(g.maxSymbol + 1);
        for (int i = 0; i < static_cast<int>(g.productions.size()); ++i)
            byLhs_[g.productions[i].lhs].push_back(i);
        ComputeFirst();
    }

    Automaton Build() {
        BuildStates();
        PropagateLookaheads();
        return MakeActions();
    }

private:
    // Production -1 is an added start rule whose right side is just the start symbol. It has no
    // entry in the grammar's list, so right sides are fetched through here.
    const std::vector<int>& Rhs(int prod) const {
        return prod < 0 ? startRhs_ : g_.productions[prod].rhs;
    }

    // Repeats over all productions until a full pass changes nothing; sets only grow, so this
    // ends. For L : L x and an empty L, the first pass finds only that L can vanish, and the
    // second can then look past L and add x.
    void ComputeFirst() {
        startRhs_ = {g_.startSymbol};
        nullable_.assign(g_.maxSymbol + 1, false);
        first_.assign(g_.maxSymbol + 1, TokenSet());
        for (int t = 1; t < g_.firstNonterminal; ++t) first_[t].set(t);
        for (bool changed = true; changed;) {
            changed = false;
            for (const Production& p : g_.productions) {
                TokenSet f = first_[p.lhs];
                bool allNull = true;
                for (int s : p.rhs) {
                    f |= first_[s];
                    // Symbols after one that cannot vanish do not affect how the right side
                    // begins. An empty right side never gets here, so allNull stays true and its
                    // left side becomes nullable.
                    if (!nullable_[s]) { allNull = false; break; }
                }
                if (f != first_[p.lhs]) { first_[p.lhs] = f; changed = true; }
                if (allNull && !nullable_[p.lhs]) { nullable_[p.lhs] = true; changed = true; }
            }
        }
    }

    // FIRST of rhs[from..], and whether all of it can vanish.
    TokenSet FirstOf(const std::vector<int>& rhs, size_t from, bool& allNull) const {
        TokenSet f;
        // With from at the end of the right side the loop does not run: the set is empty and
        // allNull is true, so the caller adds the look-ahead of the item itself.
        allNull = true;
        for (size_t i = from; i < rhs.size(); ++i) {
            f |= first_[rhs[i]];
            if (!nullable_[rhs[i]]) { allNull = false; break; }
        }
        return f;
    }

    std::vector<Item> Closure0(const std::vector<Item>& kernel) const {
        std::vector<Item> items = kernel;
        std::vector<bool> added(g_.maxSymbol + 1, false);
        // The list grows while it is walked, hence the index instead of an iterator. The rhs
        // reference stays valid because it points into the grammar or startRhs_, not into items.
        for (size_t i = 0; i < items.size(); ++i) {
            const std::vector<int>& rhs = Rhs(items[i].prod);
            if (items[i].dot >= static_cast<int>(rhs.size())) continue;
            int s = rhs[items[i].dot];
            // All productions of a nonterminal are added together, so one flag for each symbol is
            // enough to prevent duplicates and to end the loop on recursive rules.
            if (g_.IsTerminal(s) || added[s]) continue;
            added[s] = true;
            for (int p : byLhs_[s]) items.push_back({p, 0});
        }
        return items;
    }

    void BuildStates() {
        kernels_.push_back({{-1, 0}});
        transitions_.emplace_back();
        // New kernels are appended during the loop and visited later, until no transition leads to
        // an unknown state.
        for (size_t st = 0; st < kernels_.size(); ++st) {
            std::vector<Item> items = Closure0(kernels_[st]);
            std::map<int, std::vector<Item>> next;
            for (const Item& it : items) {
                const std::vector<int>& rhs = Rhs(it.prod);
                if (it.dot < static_cast<int>(rhs.size())) next[rhs[it.dot]].push_back({it.prod, it.dot + 1});
            }
            for (auto& [sym, kernel] : next) {
                // Kernels are compared item by item, so they must be in one fixed order; unsorted,
                // the same state could be created twice.
                std::sort(kernel.begin(), kernel.end());
                auto found = std::find(kernels_.begin(), kernels_.end(), kernel);
                int target = static_cast<int>(found - kernels_.begin());
                if (found == kernels_.end()) {
                    kernels_.push_back(kernel);
                    // transitions_ must grow together with kernels_, since both are indexed by
                    // state. This may move the outer vector, so the entry is looked up again below
                    // instead of being held by reference.
                    transitions_.emplace_back();
                }
                transitions_[st][sym] = target;
            }
        }
    }

    // LR(1) closure of a state: every item with its look-ahead set.
    std::vector<std::pair<Item, TokenSet>> Closure1(size_t st) const {
        std::vector<std::pair<Item, TokenSet>> items;
        for (size_t k = 0; k < kernels_[st].size(); ++k) items.push_back({kernels_[st][k], la_[st][k]});
        for (bool changed = true; changed;) {
            changed = false;
            for (size_t i = 0; i < items.size(); ++i) {
                const std::vector<int>& rhs = Rhs(items[i].first.prod);
                int dot = items[i].first.dot;
                if (dot >= static_cast<int>(rhs.size()) || g_.IsTerminal(rhs[dot])) continue;
                bool allNull = false;
                TokenSet la = FirstOf(rhs, dot + 1, allNull);
                // For an item A : a . B b, the productions of B can be followed by whatever starts
                // b, and also by what follows A when b can vanish.
                if (allNull) la |= items[i].second;
                for (int p : byLhs_[rhs[dot]]) {
                    Item it{p, 0};
                    auto found = std::find_if(items.begin(), items.end(),
                                              [&](const auto& e) { return e.first == it; });
                    if (found == items.end()) {
                        items.push_back({it, la});
                        changed = true;
                    } else if ((found->second | la) != found->second) {
                        // Look-aheads of an item already present are merged into it, so each item
                        // appears once. The outer loop then runs again, because items derived from
                        // this one may need the new tokens.
                        found->second |= la;
                        changed = true;
                    }
                }
            }
        }
        return items;
    }

    void PropagateLookaheads() {
        la_.resize(kernels_.size());
        for (size_t st = 0; st < kernels_.size(); ++st) la_[st].assign(kernels_[st].size(), TokenSet());
        // The added start production can only be followed by the end token; other look-aheads come
        // from this one or from FIRST sets.
        la_[0][0].set(g_.eofToken);
        // States can lead back to each other, so one pass over them is not enough; passes repeat
        // until no set grows.
        for (bool changed = true; changed;) {
            changed = false;
            for (size_t st = 0; st < kernels_.size(); ++st) {
                // Closure1 returns a fresh list, so adding to la_ is harmless even when a state
                // has a transition to itself.
                for (const auto& [it, la] : Closure1(st)) {
                    const std::vector<int>& rhs = Rhs(it.prod);
                    if (it.dot >= static_cast<int>(rhs.size())) continue;
                    int target = transitions_[st].at(rhs[it.dot]);
                    const std::vector<Item>& k = kernels_[target];
                    // The search finds its item, because BuildStates put every advanced item into
                    // the kernel of the target state.
                    size_t idx = std::find(k.begin(), k.end(), Item{it.prod, it.dot + 1}) - k.begin();
                    if ((la_[target][idx] | la) != la_[target][idx]) {
                        la_[target][idx] |= la;
                        changed = true;
                    }
                }
            }
        }
    }

    std::string Name(int s) const { return g_.names[s]; }

    // Turns each state into actions. Transitions are split by symbol into shifts and gotos;
    // completed items then add a reduction for each token in their look-ahead set.
    Automaton MakeActions() const {
        Automaton a;
        a.states.resize(kernels_.size());
        for (size_t st = 0; st < kernels_.size(); ++st) {
            LrState& out = a.states[st];
            for (const auto& [sym, target] : transitions_[st]) {
                if (g_.IsTerminal(sym)) out.shifts[sym] = target;
                else out.gotos[sym] = target;
            }
            for (const auto& [it, la] : Closure1(st)) {
                if (it.dot < static_cast<int>(Rhs(it.prod).size())) continue;
                // The completed start production sets the flag and adds nothing to reduces.
                if (it.prod < 0) { out.accept = true; continue; }
                for (int t = 1; t < g_.firstNonterminal; ++t) {
                    if (!la.test(t)) continue;
                    if (out.shifts.count(t)) {
                        // Skipping the reduction leaves the shift as the only action on this
                        // token. With "else" preferred, an else after "if S" is shifted and so
                        // belongs to the nearest if.
                        if (std::find(g_.preferShift.begin(), g_.preferShift.end(), t) != g_.preferShift.end())
                            continue;
                        throw std::runtime_error("shift/reduce conflict on " + Name(t) + " reducing " +
                                                 std::to_string(g_.productions[it.prod].number));
                    }
                    // insert keeps the first production recorded for a token, so a different one
                    // shows up as a clash. The prefer-shift list has no influence here.
                    auto [pos, fresh] = out.reduces.insert({t, it.prod});
                    if (!fresh && pos->second != it.prod)
                        throw std::runtime_error("reduce/reduce conflict on " + Name(t) + " between " +
                                                 std::to_string(g_.productions[pos->second].number) + " and " +
                                                 std::to_string(g_.productions[it.prod].number));
                }
            }
        }
        return a;
    }

    const Grammar& g_;
    std::vector<std::vector<int>> byLhs_;
    std::vector<int> startRhs_;
    std::vector<bool> nullable_;
    std::vector<TokenSet> first_;
    // Sorted kernel items of each state; the position in this list is the state number.
    std::vector<std::vector<Item>> kernels_;
    std::vector<std::map<int, int>> transitions_;
    // la_[st][k] belongs to kernels_[st][k].
    std::vector<std::vector<TokenSet>> la_;
};

}  // namespace

// The result refers to productions by their index in g.productions, so it has to be encoded with
// the same grammar.
Automaton BuildLalr(const Grammar& g) { return Builder(g).Build(); }

}  // namespace lrgen
