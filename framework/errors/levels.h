// Levels: what the framework's steps return (ERRORCLASS's THROW, the file managers, the window
// manager's steps). Benign goes on; Notify means "handled, do nothing more with it"; Fatal leaves
// the window's loop; Cancel is the answer No of a question.
#pragma once

namespace Level {
inline constexpr int Benign = 0;
inline constexpr int User = 1;
inline constexpr int Program = 2;
inline constexpr int Fatal = 3;
inline constexpr int Cancel = 4;
inline constexpr int Notify = 5;
}  // namespace Level
