// Drawing primitives.
#pragma once
