"""File operations of the rig (command folder, prefix copy) that a loaded machine may refuse
for a moment: each is tried a few times before its error is reported."""
import os
import time

TRIES = 10
PAUSE_S = 0.05


def retried(what, operation, *args):
    """operation(*args), tried again on OSError; after the last try an OSError naming what."""
    for attempt in range(1, TRIES + 1):
        try:
            return operation(*args)
        except OSError as e:
            if attempt == TRIES:
                raise OSError(e.errno, "%s: %s (tried %d times)" % (what, e.strerror or e, TRIES)) from e
            time.sleep(PAUSE_S)


def write_text(path, text):
    with open(path, "w") as f:
        f.write(text)


def publish(path, text, final):
    """Writes text into path, then renames it to final, so a reader never sees it half-written."""
    retried("cannot write " + path, write_text, path, text)
    retried("cannot rename %s to %s" % (path, final), os.rename, path, final)
