"""What every scripted loopback peer does once it listens: it ends with the test that started it,
and it tells that test its port through the ready file (written whole, so a reader never sees a
part of it)."""

import os
import threading
import time


def end_with_parent(parent):
    # A test that dies before it can stop its server must not leave the server holding its port.
    while os.getppid() == parent:
        time.sleep(0.5)
    os._exit(0)


def announce_port(ready_file, port):
    threading.Thread(target=end_with_parent, args=(os.getppid(),), daemon=True).start()
    temporary = ready_file + ".tmp"
    with open(temporary, "w") as f:
        f.write(str(port))
    os.replace(temporary, ready_file)
