// SPDX-License-Identifier: MIT
// Between the machine's pieces: the keyboard's own power-on state.
#pragma once

// No front end, no shutdown pending, no bells rung.
void reset_keyboard();
