// SPDX-License-Identifier: MIT
// The options dialog of the play loop.
#pragma once

void options_dialog();
