#!/usr/bin/env python3
"""The run page in headless Chromium at 1600 x 1000, over generated maps:
how long it takes to open, how much memory its renderer holds, how long
its frames take over a scripted pan and zoom (measured inside the page
with requestAnimationFrame and performance.now()), and how long a hover
takes to fill the entity panel. Prints a Markdown table.

    page_bench.py --vekhost PATH --generator PATH --work DIR [--sizes 10000,100000,1000000]

The maps are made by the benchmark generator (benchGenerateMap) and kept in
DIR with their pages. A benchmark, not a test: it asserts nothing about
time. Needs python3-selenium, chromium and chromedriver.
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import headless_chromium  # noqa: E402
from selenium.webdriver.support.ui import WebDriverWait

# One scripted gesture, a step a frame: zoom in at the centre, drag across,
# zoom out again. A frame's time is its work: from its requestAnimationFrame
# callback to the end of its rendering. Headless Chromium keeps frames to
# 60 a second whatever the flags, so the gap from one callback to the next
# is at least 16.7 ms; its 95th percentile is given too, as it shows work
# done outside the frames (a debounced redraw). Works on any page whose plan is
# a canvas or an svg inside #plan.
GESTURE = r"""
var done = arguments[arguments.length - 1];
var target = document.querySelector('#plan canvas.plan-canvas') || document.querySelector('#plan > svg');
var box = target.getBoundingClientRect();
var cx = box.left + box.width / 2, cy = box.top + box.height / 2;
function wheel(dy) {
  return function () {
    target.dispatchEvent(new WheelEvent('wheel', { deltaY: dy, clientX: cx, clientY: cy, bubbles: true, cancelable: true }));
  };
}
function pointer(type, dx) {
  return function () {
    target.dispatchEvent(new PointerEvent(type, { pointerId: 1, button: 0, buttons: 1, isPrimary: true,
      pointerType: 'mouse', clientX: cx + dx, clientY: cy, bubbles: true, cancelable: true }));
  };
}
var steps = [];
for (var i = 0; i < 25; ++i) steps.push(wheel(-60));
steps.push(pointer('pointerdown', 0));
for (var j = 1; j <= 40; ++j) steps.push(pointer('pointermove', j * 10));
steps.push(pointer('pointerup', 400));
for (var k = 0; k < 25; ++k) steps.push(wheel(60));
var work = [], gaps = [], last = null, at = 0, tail = 30;
var channel = new MessageChannel();
var started = 0;
// A message posted from a frame's callback is handled after that frame's
// callbacks, style, layout and paint: from the callback to it is the
// frame's work. This callback asks for the next frame before the step
// runs, so a callback the page asks for in the step comes after it there
// and is counted.
channel.port1.onmessage = function () { work.push(performance.now() - started); };
function frame() {
  var now = performance.now();
  if (last !== null) gaps.push(now - last);
  last = now;
  if (at >= steps.length && --tail <= 0) {
    done({ work: work, gaps: gaps });
    return;
  }
  started = now;
  channel.port2.postMessage(null);
  requestAnimationFrame(frame);
  if (at < steps.length) {
    try { steps[at](); } catch (error) {}
    ++at;
  }
}
requestAnimationFrame(frame);
"""

# From a hover over entity INDEX to the end of the rendering of the frame
# that shows the panel naming it: the hover is sent from a frame's
# callback, and a message posted there is handled after that frame's style,
# layout and paint. The new page is first centred on the entity, close
# enough for it to stand alone under the cursor.
HOVER = r"""
var index = arguments[0], done = arguments[arguments.length - 1];
function shown() {
  var title = document.querySelector('#details .entity-title');
  return title && title.textContent.indexOf('#' + index + ' ') === 0;
}
function hover() {
  var start = performance.now();
  if (window.vekPage) {
    var point = window.vekPage.screenPointOf(index);
    var canvas = document.querySelector('#plan canvas.plan-canvas');
    canvas.dispatchEvent(new PointerEvent('pointermove', { pointerId: 1, pointerType: 'mouse', clientX: point.x,
      clientY: point.y, bubbles: true }));
  } else {
    var marker = document.querySelector('#plan .marker[data-index="' + index + '"]');
    marker.dispatchEvent(new MouseEvent('mouseover', { bubbles: true }));
  }
  var channel = new MessageChannel();
  channel.port1.onmessage = function () {
    if (shown()) { done(performance.now() - start); return; }
    if (performance.now() - start > 20000) { done(-1); return; }
    requestAnimationFrame(function () { channel.port2.postMessage(null); });
  };
  channel.port2.postMessage(null);
}
if (window.vekPage) window.vekPage.showEntityAt(index, 2);
requestAnimationFrame(function () { requestAnimationFrame(hover); });
"""


def children_of(pid):
    """Every descendant of pid, read from /proc."""
    parents = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
            parents[int(entry)] = int(fields[1])
        except (OSError, IndexError, ValueError):
            continue
    found, frontier = [], [pid]
    while frontier:
        parent = frontier.pop()
        for child, its_parent in parents.items():
            if its_parent == parent:
                found.append(child)
                frontier.append(child)
    return found


def renderer_peak_mib(service_pid):
    """The largest peak resident size of a renderer under the driver."""
    peak = 0
    for pid in children_of(service_pid):
        try:
            with open("/proc/%d/cmdline" % pid, "rb") as cmdline:
                if b"--type=renderer" not in cmdline.read():
                    continue
            with open("/proc/%d/status" % pid) as status:
                for line in status:
                    if line.startswith("VmHWM:"):
                        peak = max(peak, int(line.split()[1]) // 1024)
        except OSError:
            continue
    return peak


def make_page(options, size):
    map_path = os.path.join(options.work, "world-%d.map" % size)
    page = os.path.join(options.work, "world-%d.html" % size)
    if not os.path.exists(map_path):
        subprocess.run([options.generator, str(size), map_path], check=True)
    started = time.monotonic()
    subprocess.run([options.vekhost, "run", map_path, "--html", page, "--autosave",
                    os.path.join(options.work, "omni2.txt")], check=True, stdout=subprocess.DEVNULL)
    return page, time.monotonic() - started


def measure(options, size):
    page, written = make_page(options, size)
    with tempfile.TemporaryDirectory(prefix="vek-bench-") as profile:
        driver, service = headless_chromium.start(profile, "1600,1000")
        try:
            driver.set_script_timeout(600)
            driver.set_page_load_timeout(600)
            started = time.monotonic()
            driver.get("file://" + os.path.abspath(page))
            WebDriverWait(driver, 600, poll_frequency=0.02).until(
                lambda d: d.execute_script("return document.body.getAttribute('data-ready') === 'true'"))
            load = time.monotonic() - started
            frames = driver.execute_async_script(GESTURE)
            driver.execute_script("var f = document.getElementById('zoom-fit'); if (f) f.click();")
            time.sleep(0.3)
            hover = driver.execute_async_script(HOVER, 1)
            memory = renderer_peak_mib(service.process.pid)
        finally:
            driver.quit()
    return {"size": size, "file": os.path.getsize(page) / 1e6, "written": written, "load": load,
            "memory": memory, "median": statistics.median(frames["work"]), "p95": percentile(frames["work"], 95),
            "gap": percentile(frames["gaps"], 95), "hover": hover}


def percentile(values, nth):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(nth / 100 * (len(ordered) - 1))))]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--vekhost", required=True)
    parser.add_argument("--generator", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--sizes", default="10000,100000,1000000")
    options = parser.parse_args()
    os.makedirs(options.work, exist_ok=True)
    rows = [measure(options, int(size)) for size in options.sizes.split(",")]
    print("| entities | page file | written in | load | renderer peak | frame median | frame p95 | gap p95 "
          "| hover to panel |")
    print("|---|---|---|---|---|---|---|---|---|")
    for row in rows:
        print("| {size:,} | {file:.1f} MB | {written:.2f} s | {load:.2f} s | {memory:,} MiB | {median:.1f} ms "
              "| {p95:.1f} ms | {gap:.1f} ms | {hover:.1f} ms |".format(**row))
    return 0


if __name__ == "__main__":
    sys.exit(main())
