// The puzzle editor.
#pragma once

void edit_puzzle();
