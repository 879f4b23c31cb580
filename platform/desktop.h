// The desktop option that drags full window contents: the registry value "DragFullWindows"
// ("1" or "0", missing counts as "1") under HKEY_CURRENT_USER "Control Panel\Desktop".
#pragma once

namespace platform {

bool GetDragFullWindows();
void SetDragFullWindows(bool on);

}  // namespace platform
