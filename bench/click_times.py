"""The program's own times of its button events (the file TAVREL_CLICK_TIMES names, written when the
program ends), and what they say beside a recording window's:

- the program's own share of each event: when it left the program (XTest flushed, the virtual pointer's
  request flushed, the portal's call on the bus's socket) minus the due time of the tick that made it;
  for an event that waited for the portal's answer to the one before it (a release waits for its press's),
  minus that answer's time when it came later than the due time: the wait is the portal's, not the
  program's;
- the compositor's share of each press (the windows record presses): when the window got it minus when it
  left the program, the two paired event by event. Times are on the monotonic clock: the program's in ns,
  the window's in the X server's or the compositor's ms (32 bits, truncated, so a share reads up to 1 ms
  short, and the X server may read a coarse clock a tick behind).

How they are paired: when the window recorded as many presses as left the program, in order. Otherwise
each window press is paired with the latest press that left the program at or before it (2 ms allowed
for the window's coarser clock), each used once; presses the window never got, or got from elsewhere, stay
unpaired and are counted. That holds while the compositor's share stays below the 100 ms between presses.

A compositor that times its events by another clock (KWin 5.27 does, through its remote-desktop input)
shows shares seconds or days off: there the shares are counted from the smallest one (a run's fastest
press taken as 0 ms in the compositor), said as "clock": "other", and the pairing by time works on the
window's times moved by the smallest difference of the presses taken in order.
"""
import os
import tempfile

FIELDS = ("number", "button", "pressed", "made_for", "left_by", "due", "woke", "made", "left", "answered")
WINDOW_CLOCK_SLACK_MS = 2.0
OTHER_CLOCK_MS = 1000.0  # a median share beyond this is no share: the window's clock is another one


def file_for(workdir, shared=False):
    """A path for the program's times in a folder of its own (open to every user when the program runs as
    another, as on Sway)."""
    folder = tempfile.mkdtemp(prefix="tavrel-click-times-", dir=workdir)
    if shared:
        os.chmod(folder, 0o777)
    return os.path.join(folder, "click-times.txt")


def read(path):
    """The records, oldest first: dicts of FIELDS, times in ns (0: unknown). [] when there is no file."""
    try:
        with open(path) as text:
            lines = [line.split() for line in text if line.strip() and not line.startswith("#")]
    except OSError:
        return []
    records = []
    for fields in lines:
        if len(fields) != len(FIELDS):
            continue
        record = dict(zip(FIELDS, fields))
        for key in ("number", "due", "woke", "made", "left", "answered"):
            record[key] = int(record[key])
        record["pressed"] = record["pressed"] == "1"
        records.append(record)
    return records


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(fraction * (len(ordered) - 1))))] if ordered else float("nan")


def way_shares_ms(records):
    """Of each event's own share, the part after the way of clicking had it (its send, and its wait for
    the answer to the event before it through the portal not counted)."""
    shares = []
    answer_before = 0
    for record in records:
        if record["due"] and record["left"] and record["made"]:
            start = max(record["made"], answer_before if record["left_by"] == "portal" else 0)
            shares.append((record["left"] - start) / 1e6)
        answer_before = record["answered"] if record["left_by"] == "portal" else 0
    return shares


def own_shares_ms(records):
    """Each tick's event's own share in ms, in order (events made outside a tick, or never known to have
    left, have none)."""
    shares = []
    answer_before = 0
    for record in records:
        if record["due"] and record["left"]:
            start = max(record["due"], answer_before if record["left_by"] == "portal" else 0)
            shares.append((record["left"] - start) / 1e6)
        answer_before = record["answered"] if record["left_by"] == "portal" else 0
    return shares


def unwrap_ms(window_ms, near_ms):
    """A 32-bit millisecond time of the window's, on the 64-bit clock near the given time."""
    base = int(near_ms) >> 32 << 32
    candidates = [base - (1 << 32) + window_ms, base + window_ms, base + (1 << 32) + window_ms]
    return min(candidates, key=lambda t: abs(t - near_ms))


def pair(left_ms, window_ms):
    """[(left, at the window)] for the presses, how many of each side stayed unpaired, and whether the
    window's clock is the program's (see above)."""
    if not left_ms or not window_ms:
        return [], len(left_ms), len(window_ms), True
    window_ms = [unwrap_ms(w, left_ms[0]) for w in window_ms]
    offset = percentile([w - left for left, w in zip(left_ms, window_ms)], 0.5)
    same_clock = abs(offset) < OTHER_CLOCK_MS
    if len(left_ms) == len(window_ms):
        return list(zip(left_ms, window_ms)), 0, 0, same_clock
    if not same_clock:
        # The smallest difference in order: a press lost at the window pairs the later ones with earlier
        # departures, a period further apart.
        window_ms = [w - min(w - left for left, w in zip(left_ms, window_ms)) for w in window_ms]
    pairs = []
    next_left = 0
    unpaired_window = 0
    for at in window_ms:
        latest = None
        while next_left < len(left_ms) and left_ms[next_left] <= at + WINDOW_CLOCK_SLACK_MS:
            latest = next_left
            next_left += 1
        if latest is None:
            unpaired_window += 1
            continue
        pairs.append((left_ms[latest], at))
    return pairs, len(left_ms) - len(pairs), unpaired_window, same_clock


def figures(records, window_presses_ms, button="left"):
    """The run's figures beside the window's presses of that button (ms on the window's clock)."""
    if not records:
        return {}
    shares = own_shares_ms(records)
    presses = [r for r in records if r["button"] == button and r["pressed"] and r["due"]]
    left_ms = [r["left"] / 1e6 for r in presses if r["left"]]
    pairs, unpaired_left, unpaired_window, same_clock = pair(left_ms, window_presses_ms)
    compositor = [at - left for left, at in pairs]
    if not same_clock and compositor:
        fastest = min(compositor)
        compositor = [share - fastest for share in compositor]
    woke_late = [(r["woke"] - r["due"]) / 1e6 for r in records if r["due"] and r["woke"]]
    # Of a press's share, the part before the way of clicking had it: the tick's own work before the click.
    handed = [(r["made"] - r["due"]) / 1e6 for r in presses if r["made"]]
    return {
        "events": len(records),
        "own_p50_ms": percentile(shares, 0.50),
        "own_p99_ms": percentile(shares, 0.99),
        "own_max_ms": max(shares) if shares else float("nan"),
        "left_unknown": sum(1 for r in records if r["due"] and not r["left"]),
        "woke_p99_ms": percentile(woke_late, 0.99),
        "handed_p99_ms": percentile(handed, 0.99),
        "way_p99_ms": percentile(way_shares_ms(records), 0.99),
        "compositor_p50_ms": percentile(compositor, 0.50),
        "compositor_p99_ms": percentile(compositor, 0.99),
        "compositor_max_ms": max(compositor) if compositor else float("nan"),
        "clock": "monotonic" if same_clock else "other",
        "paired": len(pairs),
        "unpaired_left": unpaired_left,
        "unpaired_window": unpaired_window,
        "reordered": reordered(records),
    }


def reordered(records):
    """Releases that left the program before their press (per button, in the order they left)."""
    down = {}
    count = 0
    for record in sorted((r for r in records if r["left"]), key=lambda r: r["left"]):
        if record["pressed"]:
            down[record["button"]] = True
        elif not down.get(record["button"]):
            count += 1
        else:
            down[record["button"]] = False
    return count
