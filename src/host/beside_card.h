// The folder beside the memory card (the one that holds the card's folder), where the desktop
// program keeps what is no part of the transmitter: screenshots and the joystick's axis mapping.
#pragma once

#include <string>

// As an absolute path when it can be resolved; "." (the working directory) for a card path without
// a folder part, or without a card.
std::string HOST_FolderBesideCard(void);
