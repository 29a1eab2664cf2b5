// modelwindow/ModelLinks.h
#pragma once
// Model-wide walks over the blocks of a model that act on what the blocks carry: their
// link lists, their publish-and-subscribe sections and the sensitivity settings of their
// dialog parameters. Each walk runs over the worksheet's global block list in its order
// and looks only at library blocks.
#include "toolbox/MacTypes.h"

class CWorkSht;

// Note alerts shown when no block qualifies for a command.
constexpr int16_t kNoSensitivityAlert = 460;
constexpr int16_t kNoPublishersAlert = 470;
constexpr int16_t kNoHotLinksAlert = 475;

// The link kind of a hot link that feeds the block.
constexpr int32_t kHotLink = 2;

// True when some block has a link slot in use. Blocks passed on the way whose lists have
// no slot in use lose their lists; the walk stops at the first block with one.
Boolean adviseEnabled(CWorkSht* worksheet);
// Frees the link list of every block.
void adviseClear(CWorkSht* worksheet);
// Opens, once each, the dialog of every block with a hot link in use; alert 475 when none.
void OpenLinked(CWorkSht* worksheet);
// Drops the link lists with no slot in use and restores every hot link that feeds a block
// of the model, one chore per link at the next pass (after the model is read too).
void RefreshLinks(CWorkSht* worksheet);
// Opens, once each, the dialog of every block that publishes a section; alert 470 when
// none.
void OpenPubs(CWorkSht* worksheet);
// Opens the dialog of every block with sensitivity settings; alert 460 when none.
void insensitive(CWorkSht* worksheet);
// True when some block has sensitivity settings.
Boolean usesSensitivity(CWorkSht* worksheet);
