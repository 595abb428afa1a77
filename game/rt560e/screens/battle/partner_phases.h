#pragma once
// The partner choices of a unit of class kind 1 (battle phases 141, 145 and
// 146): the link partners (the link command, magic 911), the joint partners
// (the joint command, magic 915), or both lists at once, where the chosen
// entry decides the command. A decide hands the command to its event script
// (210 or 250; the quick forms 220 and 260) on record 0 of the event actions
// and waits in phase 10004 until the script ends. Main thread only.

#include <cstdint>

inline constexpr int32_t kPartnerRows = 4;

// Handlers of phases 141, 145 and 146.
void gBattlePhaseLinkPartner();
void gBattlePhaseJointPartner();
void gBattlePhaseMergedPartner();

// The width of the display-mode button by text language kind: 260, 284 for
// kind 2, 212 for the other kinds but 0.
int32_t gPartnerToggleWidth(uint32_t languageKind);
