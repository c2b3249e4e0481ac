#pragma once
// Template bodies of the sorts; see stats.h.
