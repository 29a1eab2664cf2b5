// model/run/SimOrder.cpp
#include "model/run/SimOrder.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <list>
#include <unordered_map>
#include <vector>

#include "framework/core/CKorvanArray.h"
#include "framework/core/CList.h"
#include "framework/core/Failure.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/CBlock.h"
#include "model/worksheet/WorksheetView.h"
#include "blockcall/BlockMessages.h"
#include "model/run/OrderItems.h"
#include "model/run/RunLoop.h"
#include "model/worksheet/CNetList.h"
#include "model/worksheet/CTextBlock.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/CWorkShtObj.h"

int16_t gSimulationPhase = 0;
Str255 gExecutiveName = {9, 'E', 'x', 'e', 'c', 'u', 't', 'i', 'v', 'e'};

namespace {

// One model-wide counter shared by every worksheet of the model.
int32_t sGlobalSimCounter = 0;

bool IsConText(CWorkShtObj* obj) { return member(obj, CConTextBlock); }

std::vector<CWorkShtObj*> Objects(CWorkSht* ws) {
    std::vector<CWorkShtObj*> out;
    if (ws->objects == nullptr) return out;
    int32_t n = ws->objects->GetNumItems();
    for (int32_t i = 0; i < n; ++i)
        if (CObject* o = ws->objects->Slot(i)) out.push_back(static_cast<CWorkShtObj*>(o));
    return out;
}

// A large model's objects each come from memory: a pass over them asks for the lines it
// reads (the class, the kind and place, the order index) some objects ahead.
constexpr size_t kOrderAhead = 8;
inline void PrefetchForOrder(const std::vector<CWorkShtObj*>& objects, size_t i) {
    if (i + kOrderAhead >= objects.size()) return;
    const CWorkShtObj* const obj = objects[i + kOrderAhead];
    __builtin_prefetch(obj);
    __builtin_prefetch(&obj->objKind);
    __builtin_prefetch(&obj->modWhere);
    __builtin_prefetch(&obj->simIndex);
}

// The passes over the sorted objects and the order meet the blocks in another order than
// the worksheet's, from memory each: they too ask some blocks ahead, for the lines they read
// (the class, and the kind beside the place) or the index they write (with its class: the
// order's last pass calls each block).
// Instructions of our own: GCC leaves __builtin_prefetch out of a pass that reads the
// order's slots in line.
inline void AskFor(const void* at) { __asm__ volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(at))); }
inline void AskForToWrite(const void* at) { __asm__ volatile("prefetchw %0" : : "m"(*static_cast<const char*>(at))); }
inline void PrefetchForKind(const CWorkShtObj* obj) {
    if (obj == nullptr) return;
    AskFor(obj);
    AskFor(&obj->objKind);
    AskForToWrite(&obj->simIndex);
}
inline void PrefetchIndexToWrite(const CWorkShtObj* obj) {
    if (obj == nullptr) return;
    AskFor(obj);
    AskForToWrite(&obj->simIndex);
}

// Case-insensitive substring search of a Pascal string in another.
bool ContainsIgnoringCase(const unsigned char* text, const unsigned char* part) {
    if (part[0] == 0) return true;
    for (int start = 1; start + part[0] - 1 <= text[0]; ++start) {
        int k = 0;
        while (k < part[0] && std::tolower(text[start + k]) == std::tolower(part[1 + k])) ++k;
        if (k == part[0]) return true;
    }
    return false;
}

void DisposeOrder(CWorkSht* ws) {
    if (ws->simOrder != nullptr) {
        ws->simOrder->Dispose();   // the list only: the blocks belong to the worksheet
        ws->simOrder = nullptr;
    }
}

// Appends the blocks to the order with room made once for all of them, not every few.
template <class Blocks>
void FillOrder(CList* order, const Blocks& blocks) {
    const int16_t step = order->blockSize;
    order->SetBlockSize(static_cast<int16_t>(std::clamp<size_t>(blocks.size(), step, 32767)));
    for (CWorkShtObj* x : blocks) order->Append(x);
    order->SetBlockSize(step);
}

// Builds a flow order out of the left-to-right list.
class FlowOrder {
public:
    explicit FlowOrder(CList* order) : order_(order) {}

    void Build(const std::vector<CWorkShtObj*>& leftToRight) {
        std::vector<CWorkShtObj*> starts;
        built_.clear();
        at_.clear();
        bool connectedSeen = false;
        for (size_t i = 0; i < leftToRight.size(); ++i) {
            CWorkShtObj* x = leftToRight[i];
            const int16_t k = x->HowConnected();   // a block also keeps it as its conState
            if (k == 0) continue;
            taking_.push_back(x);
            x->simIndex = 0;
            if (k > 1) connectedSeen = true;
            Str255 typeName;
            if (i == 0) {
                x->GetTypeName(typeName);
            }
            if (i == 0 && ContainsIgnoringCase(typeName, gExecutiveName)) {
                Append(x);
                x->simIndex = -1;
            } else if (!connectedSeen && k == kConNone) {
                Append(x);
                x->simIndex = -1;
            } else if (k == kConOutputsOnly) {
                starts.push_back(x);
            }
        }
        Traverse(starts);
        // Loops without a source: each first unreached block of a loop starts one.
        for (bool started = true; started;) {
            started = false;
            for (CWorkShtObj* x : taking_) {
                if (x->conState == kConBoth && x->simIndex == 0) {
                    Traverse({x});
                    started = true;
                }
            }
        }
        for (CWorkShtObj* x : taking_)
            if (x->simIndex == 0) Append(x);
        FillOrder(order_, built_);
        int32_t n = order_->GetNumItems();
        for (int32_t i = 1; i <= n; ++i) OrderItem(order_, i)->simIndex = i;
    }

private:
    struct Frame {
        CWorkShtObj* obj;
        int32_t con;     // connector being searched
        int32_t wire;    // 1-based wire record of its net, counting down; 0 before the first
        int32_t end;     // 0 end A next, 1 end B next, 2 record done
    };

    // The starts go one after the other where the order ended, each before what the
    // search from the one before it reached: the next start is put right after the start
    // before it, as the searches only put blocks after the start they began from.
    void Traverse(const std::vector<CWorkShtObj*>& s) {
        int32_t n = static_cast<int32_t>(s.size());
        for (int32_t k = 1; k <= n; ++k) s[k - 1]->simIndex = k;
        for (int32_t k = 1; k <= n; ++k) {
            if (k == 1)
                Append(s[0]);
            else
                InsertAfter(s[k - 1], s[k - 2]);
            SearchOnward(s[k - 1], k);
        }
    }

    // The order is built in a linked list, each block's place in it known: a block reached
    // is put after the one it was reached from without a search of the order.
    void Append(CWorkShtObj* x) { at_[x] = built_.insert(built_.end(), x); }
    void InsertAfter(CWorkShtObj* y, CWorkShtObj* x) {
        const auto found = at_.find(x);
        // A block not in the order goes second, as the list puts it.
        const auto before = found != at_.end() ? std::next(found->second)
                                               : built_.empty() ? built_.end() : std::next(built_.begin());
        at_[y] = built_.insert(before, y);
    }

    // Depth first along outputs: every block reached is put directly after the block
    // it was reached from.
    void SearchOnward(CWorkShtObj* start, int32_t mark) {
        std::vector<Frame> stack;
        stack.push_back({start, start->conState == kConInputsOnly ? start->numCons : 0, 0, 2});
        while (!stack.empty()) {
            Frame& f = stack.back();
            CWorkShtObj* x = f.obj;
            CNetList* net = (f.con < x->numCons) ? x->GetNetList(static_cast<uint8_t>(f.con)) : nullptr;
            if (f.con >= x->numCons) {
                stack.pop_back();
                continue;
            }
            bool usable = net != nullptr &&
                          (x->GetConInOut(static_cast<uint8_t>(f.con)) != 0 || IsConText(x));
            if (!usable) {
                NextConnector(f);
                continue;
            }
            if (f.wire == 0) {
                if (!net->optimised) net->OptimizeNetList();
                f.wire = net->GetNumItems() + 1;
                f.end = 2;
            }
            if (f.end == 2) {
                --f.wire;
                f.end = 0;
                if (f.wire < 1) {
                    NextConnector(f);
                    continue;
                }
            }
            const NetRec2* w = net->WireAt(f.wire);
            CWorkShtObj* y = nullptr;
            if (f.end == 0) {
                f.end = 1;
                if ((w->flags & netflag::kAEntered) && (w->flags & netflag::kABlock) &&
                    !(w->objA == x && w->conA == f.con) && w->objA->simIndex == 0)
                    y = w->objA;
            } else {
                f.end = 2;
                if ((w->flags & netflag::kBEntered) && (w->flags & netflag::kBBlock) &&
                    !(w->objB == x && w->conB == f.con) && w->objB->simIndex == 0)
                    y = w->objB;
            }
            if (y != nullptr) {
                y->simIndex = mark;
                InsertAfter(y, x);
                stack.push_back({y, y->conState == kConInputsOnly ? y->numCons : 0, 0, 2});
            }
        }
    }

    static void NextConnector(Frame& f) {
        ++f.con;
        f.wire = 0;
        f.end = 2;
    }

    CList* order_;
    std::vector<CWorkShtObj*> taking_;
    std::list<CWorkShtObj*> built_;
    std::unordered_map<CWorkShtObj*, std::list<CWorkShtObj*>::iterator> at_;
};

}  // namespace

bool IsLibraryBlock(CWorkShtObj* obj) {
    if (obj == nullptr) return false;
    return member(obj, CBlock) || obj->objKind == kObjLibraryBlock || obj->objKind == kObjHBlock ||
           obj->objKind == kObjControl;
}

namespace {

// CalcSimOrders; where `numberModel` (`ws` the top level), each block is given its model-wide
// index as the order is numbered, as CalcGlobalSimIndexes would number it after, without a
// pass of its own over the blocks.
Boolean CalcOrder(CWorkSht* ws, int16_t orderSetting, bool numberModel) {
    if (gSimulationPhase != 0) return false;
    DisposeOrder(ws);
    if (numberModel) sGlobalSimCounter = 0;
    // A library block's index, the `kept`th of the order.
    const auto number = [numberModel](CWorkShtObj* obj, size_t kept) {
        if (!numberModel) {
            obj->simIndex = static_cast<int32_t>(kept);
            return;
        }
        obj->simIndex = ++sGlobalSimCounter;
        obj->CalcGlobalSimIndexes();
    };
    Boolean failed = false;
    CList* order = nullptr;
    TRY {
        // Sorted by keys read once, beside the blocks: comparisons that read the blocks
        // themselves would fetch a large model's blocks from memory again and again.
        struct Keyed {
            int32_t first, second;
            CWorkShtObj* obj;
            bool library;   // a library block, not a connector text
        };
        std::vector<Keyed> keyed;
        const std::vector<CWorkShtObj*> objects = Objects(ws);
        // A hierarchical block works out the order of its own worksheet, which touches no
        // key of this one's objects: in the same pass as the keys, each block read once.
        for (size_t i = 0; i < objects.size(); ++i) {
            PrefetchForOrder(objects, i);
            CWorkShtObj* const obj = objects[i];
            if (obj->CalcSimOrder()) Failure(kSilentCancel, 0);
            const bool library = IsLibraryBlock(obj);
            if (!library && !IsConText(obj)) continue;
            if (orderSetting == kOrderCustom)
                keyed.push_back({obj->simIndex, 0, obj, library});
            else
                keyed.push_back({obj->modWhere.left, obj->modWhere.top, obj, library});
        }
        const auto before = [](const Keyed& a, const Keyed& b) {
            return a.first != b.first ? a.first < b.first : a.second < b.second;
        };
        // Objects that already lie in order (a large model laid out column by column, or a
        // custom order unchanged) need no sort: a stable sort leaves them as they are.
        if (!std::is_sorted(keyed.begin(), keyed.end(), before)) std::stable_sort(keyed.begin(), keyed.end(), before);
        // Only library blocks stay; connector texts only guide the flow, and each keeps as
        // its index its place among the sorted objects.
        std::vector<CWorkShtObj*> kept;
        if (orderSetting == kOrderFlow) {
            std::vector<CWorkShtObj*> sorted;
            sorted.reserve(keyed.size());
            for (size_t i = 0; i < keyed.size(); ++i) {
                if (i + kOrderAhead < keyed.size()) PrefetchIndexToWrite(keyed[i + kOrderAhead].obj);
                sorted.push_back(keyed[i].obj);
                keyed[i].obj->simIndex = static_cast<int32_t>(sorted.size());
            }
            order = new CList;
            order->IList();
            FlowOrder(order).Build(sorted);
            int32_t n = order->GetNumItems();
            for (int32_t i = 1; i <= n; ++i) {
                if (i + static_cast<int32_t>(kOrderAhead) <= n)
                    PrefetchForKind(OrderItem(order, i + static_cast<int32_t>(kOrderAhead)));
                auto* obj = OrderItem(order, i);
                if (!IsLibraryBlock(obj)) continue;
                kept.push_back(obj);
                number(obj, kept.size());
            }
        } else {
            // The sorted objects are the order: numbered in one pass, each once.
            kept.reserve(keyed.size());
            for (size_t i = 0; i < keyed.size(); ++i) {
                if (i + kOrderAhead < keyed.size()) PrefetchIndexToWrite(keyed[i + kOrderAhead].obj);
                CWorkShtObj* const obj = keyed[i].obj;
                if (keyed[i].library) {
                    kept.push_back(obj);
                    number(obj, kept.size());
                } else {
                    obj->simIndex = static_cast<int32_t>(i + 1);
                }
            }
        }
        CList* blocks = new CList;
        blocks->IList();
        FillOrder(blocks, kept);
        if (order != nullptr) order->Dispose();
        order = nullptr;
        ws->simOrder = blocks;
    } CATCH {
        if (order != nullptr) order->Dispose();
        DisposeOrder(ws);
        failed = true;
        NO_PROPAGATE;
    } ENDTRY
    return failed;
}

}  // namespace

Boolean CalcSimOrders(CWorkSht* ws, int16_t orderSetting) { return CalcOrder(ws, orderSetting, false); }

CList* GetSimOrder(CWorkSht* ws, int16_t orderSetting) {
    if (ws->simOrder == nullptr && CalcSimOrders(ws, orderSetting)) Failure(kSilentCancel, 0);
    return static_cast<CList*>(ws->simOrder);
}

Boolean ChangedSimOrder(CWorkSht* ws, CWorkSht* top, int16_t orderSetting) {
    // The top level's order numbers the model as it is made; an order that a run keeps as
    // it is is only numbered again.
    if (ws == top && gSimulationPhase == 0) return CalcOrder(ws, orderSetting, true);
    if (CalcSimOrders(ws, orderSetting)) return true;
    CalcGlobalSimIndexes(top, top);
    return false;
}

void CalcGlobalSimIndexes(CWorkSht* ws, CWorkSht* top) {
    if (ws == top) sGlobalSimCounter = 0;
    auto* order = static_cast<CList*>(ws->simOrder);
    if (order == nullptr) return;
    int32_t n = order->GetNumItems();
    for (int32_t i = 1; i <= n; ++i) {
        if (i + static_cast<int32_t>(kOrderAhead) <= n)
            PrefetchIndexToWrite(OrderItem(order, i + static_cast<int32_t>(kOrderAhead)));
        auto* obj = OrderItem(order, i);
        if (obj == nullptr) continue;
        obj->simIndex = ++sGlobalSimCounter;
        obj->CalcGlobalSimIndexes();
    }
}

Boolean CallMods(CWorkSht* ws, int16_t orderSetting, int16_t message, Boolean inRun,
                 CWorkShtObj** current, Boolean check) {
    CList* order = GetSimOrder(ws, orderSetting);
    int32_t n = order->GetNumItems();
    Boolean result = false;
    for (int32_t i = 1; i <= n; ++i) {
        auto* obj = static_cast<CWorkShtObj*>(order->NthItem(i));
        if (current != nullptr) *current = obj;
        if (obj == nullptr) continue;
        result = obj->CallMod(message, inRun, check);
        if (result) break;
    }
    return result;
}

void DoResumeSims(CWorkSht* ws, int16_t orderSetting, uint32_t lastPauseTime) {
    CList* order = GetSimOrder(ws, orderSetting);
    for (int32_t i = 1; i <= order->GetNumItems(); ++i) {
        auto* obj = static_cast<CWorkShtObj*>(order->NthItem(i));
        if (obj != nullptr && obj->modifiedStamp >= lastPauseTime) obj->DoResumeSim();
    }
}

void DoPauseSimulationMsgs(CWorkSht* ws, int16_t orderSetting) {
    const Boolean inAbort = gInAbort, autoScroll = gAutoScrollToBlock, show = gShowBlockMessages;
    gInAbort = true;
    gAutoScrollToBlock = false;
    if (gShowSimulateMsgs) gShowBlockMessages = false;
    CWorkShtObj* current = nullptr;
    CallMods(ws, orderSetting, PAUSESIMULATION, false, &current, true);
    gInAbort = inAbort;
    gAutoScrollToBlock = autoScroll;
    gShowBlockMessages = show;
}

namespace {
// A block placed or removed on any worksheet renumbers the whole model in order.
void RecomputeOrder(CWorkSht* ws) {
    CWorkSht* top = ws;
    while (top->parentBlock != nullptr) {
        // A hierarchical block is a placed object (single inheritance: same address).
        CWorkSht* outer = reinterpret_cast<CWorkShtObj*>(top->parentBlock)->itsWorkSht;
        if (outer == nullptr) break;
        top = outer;
    }
    ChangedSimOrder(ws, top, TheWorksheetView().SimOrderSetting(top->modelDoc));
}
const bool kOrderHookInstalled = (gChangedSimOrder = RecomputeOrder, true);
}  // namespace
