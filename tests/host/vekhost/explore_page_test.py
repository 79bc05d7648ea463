#!/usr/bin/env python3
"""The page of `vekhost run --html` in a real browser: headless Chromium
through selenium opens the page of the showroom run and of a generated map
of a few hundred entities, and checks what a person would: no console error
and no request beyond the page, every entity with a position drawn (on its
own or in an aggregate mark that zooming separates), the details of entity
3 on hover (its keys, its projector's twelve arguments as the JSON report
gives them), the axes in the map's frame, zoom and pan, labels of one size
at two zooms that never overlap, the entities stacked under the cursor and
a click and a key going through them, the height band, a class filter, the
coordinates under the cursor, the front view, the layers, the search, and
map text shown as text. The canvas is checked by what the page says it
drew in its last frame (window.vekPage) and by pixels sampled where it
says it drew.

    explore_page_test.py --vekhost PATH --examples DIR --work DIR

Exits 77 (ctest's skip) with a message when selenium, chromium or
chromedriver is missing. Chromium is looked for as $VEK_CHROMIUM, then on
PATH; chromedriver as $VEK_CHROMEDRIVER, then on PATH and /usr/bin.
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

SKIP = 77

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools"))

try:
    import headless_chromium
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.actions.wheel_input import ScrollOrigin
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support.ui import WebDriverWait
except ImportError as error:
    print("SKIP: python3-selenium is not installed (%s)" % error)
    sys.exit(SKIP)


def find_program(variable, names, extra=()):
    given = os.environ.get(variable)
    if given:
        return given if os.access(given, os.X_OK) else None
    for name in names:
        found = shutil.which(name)
        if found:
            return found
    for path in extra:
        if os.access(path, os.X_OK):
            return path
    return None


# ---- the map side: what the page should show ---------------------------------

def map_entities(text):
    """Each top-level entity's "key" "value" pairs, in order; nested brush
    and patch blocks skipped. Enough of the format for the test's maps."""
    text = re.sub(r"//[^\n]*", "", text)
    entities, depth, current = [], 0, None
    for token in re.finditer(r'"([^"\n]*)"|[{}]', text):
        if token.group(0) == "{":
            depth += 1
            if depth == 1:
                current = []
        elif token.group(0) == "}":
            depth -= 1
            if depth == 0:
                entities.append(current)
        elif depth == 1:
            current.append(token.group(1))
    return [list(zip(pairs[0::2], pairs[1::2])) for pairs in entities]


def with_origin(entity):
    return any(key == "origin" for key, _ in entity)


# An entity whose texts try to leave the data block and to become markup.
HOSTILE_VALUE = '</script><script>window.escaped = true;</script><img src=x onerror=window.escaped=true>'


def box_planes(low, high, texture):
    """A box brush's six planes, each through three points in the order the
    map format wants them."""
    planes = ["{"]
    for axis in range(3):
        for high_side in (False, True):
            corner = list(low)
            if high_side:
                corner[axis] = high[axis]
            u, v = (axis + 1) % 3, (axis + 2) % 3
            if not high_side:
                u, v = v, u
            first, third = list(corner), list(corner)
            first[u] += 64
            third[v] += 64
            planes.append(" ".join("( %d %d %d )" % tuple(p) for p in (first, corner, third)) + " %s 0 0 0 1 1" % texture)
    return planes + ["}"]


STACK_HEIGHTS = (0, 64, 128)
CLUSTER = 60


def write_generated_map(path, lights=300, others=100):
    """A grid of omni2 lamps of every axis, lights of another class between
    them, brush models on some, and one entity of hostile text."""
    axes = ["x", "y", "z", "-x", "-y", "-z", "1 1 0", "0.5 -1 0.25"]
    lines = ['{', '"classname" "worldspawn"', '"message" "generated"',
             '{', '( -64 -64 -16 ) ( 64 -64 -16 ) ( -64 64 -16 ) floor 0 0 0 1 1', '}', '}']
    for n in range(lights):
        lines += ['{', '"classname" "omni2"',
                  '"origin" "%d %d %d"' % ((n % 20) * 128 - 1280, (n // 20) * 128 - 960, 64 + n % 3 * 32),
                  '"axis" "%s"' % axes[n % len(axes)]]
        if n % 7 == 0:
            lines.append('"model" "*%d"' % (n // 7 + 1))
        lines.append('}')
    for n in range(others):
        lines += ['{', '"classname" "light"',
                  '"origin" "%d %d 32"' % ((n % 10) * 256 - 1216, (n // 10) * 256 - 900),
                  '"light" "200"', '}']
    lines += ['{', '"classname" "info_note"', '"origin" "-1400 -1100 0"',
              '"message" "%s"' % HOSTILE_VALUE, '}']
    # Three entities on one spot at three heights, and a tight cluster.
    for height in STACK_HEIGHTS:
        lines += ['{', '"classname" "info_stack"', '"origin" "1600 1200 %d"' % height, '}']
    for n in range(CLUSTER):
        lines += ['{', '"classname" "info_cluster"', '"origin" "%d %d 0"' % (-1600 + n % 10, 1200 + n // 10), '}']
    # A trigger volume, drawn only when its layer is on.
    lines += ['{', '"classname" "trigger_multiple"'] + box_planes((-512, -512, 0), (-256, -256, 128), "trigger") + ['}']
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")


def run_vekhost(vekhost, work, map_path, params, name):
    html = os.path.join(work, name + ".html")
    command = [vekhost, "run", map_path, "--autosave", os.path.join(work, name + ".txt")]
    if params:
        command += ["--params", params]
    report = subprocess.run(command + ["--html", html, "--json"], cwd=work,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if report.returncode != 0:
        sys.exit("vekhost failed (%d) on %s:\n%s" % (report.returncode, map_path, report.stderr))
    return html, json.loads(report.stdout)


# ---- the browser side -------------------------------------------------------------

class Checks:
    def __init__(self):
        self.failures = []

    def check(self, ok, what):
        print(("ok   " if ok else "FAIL ") + what)
        if not ok:
            self.failures.append(what)
        return ok


def settled(driver):
    """Waits until the page has drawn what it was last asked to and returns
    what that frame drew."""
    WebDriverWait(driver, 30).until(lambda d: d.execute_script("return window.vekPage.idle()"))
    return driver.execute_script("return window.vekPage.lastFrame()")


def page_view(driver):
    return driver.execute_script("return window.vekPage.view()")


def canvas_element(driver):
    return driver.find_element(By.CSS_SELECTOR, "#plan canvas.plan-canvas")


def move_to_entity(driver, index):
    """The mouse over entity index; gives the client point it went to."""
    point = driver.execute_script("return window.vekPage.screenPointOf(arguments[0])", index)
    return move_to_point(driver, point["x"], point["y"])


def move_to_point(driver, x, y):
    canvas = canvas_element(driver)
    box = driver.execute_script("var r = arguments[0].getBoundingClientRect(); return [r.left, r.top, r.width, r.height];", canvas)
    dx, dy = int(round(x - box[0] - box[2] / 2)), int(round(y - box[1] - box[3] / 2))
    # From elsewhere first: a mouse already there moves nothing.
    ActionChains(driver).move_to_element_with_offset(canvas, dx + 40, dy + 40).move_by_offset(-40, -40).perform()
    return box[0] + box[2] / 2 + dx, box[1] + box[3] / 2 + dy


def pixel(driver, x, y):
    """The canvas's colour at a client point, [r, g, b, a]."""
    return driver.execute_script(
        "var c = document.querySelector('#plan canvas.plan-canvas'), r = c.getBoundingClientRect();"
        "var k = c.width / r.width;"
        "return Array.from(c.getContext('2d').getImageData(Math.round((arguments[0] - r.left) * k),"
        " Math.round((arguments[1] - r.top) * k), 1, 1).data);", x, y)


def near_color(rgba, hex_color, slack=40):
    want = [int(hex_color[i:i + 2], 16) for i in (1, 3, 5)]
    return all(abs(a - b) <= slack for a, b in zip(rgba[:3], want))


def drawn_indices(frame):
    return {marker["index"] for marker in frame["markers"]}


def boxes_overlap(a, b):
    return a["x"] < b["x"] + b["width"] and b["x"] < a["x"] + a["width"] and \
        a["y"] < b["y"] + b["height"] and b["y"] < a["y"] + a["height"]


def click_layer(driver, key):
    driver.find_element(By.CSS_SELECTOR, '#layers input[data-layer="%s"]' % key).click()


def origin_of(entity):
    return [float(n) for n in dict(entity)["origin"].split()]


CLASS_COLOR = "#d62728"


def details_keys(driver):
    return [tuple(cell.text for cell in row.find_elements(By.TAG_NAME, "td"))
            for row in driver.find_elements(By.CSS_SELECTOR, "#details table.keys tr:not(.changed)")[1:]]


def same_number(shown, expected):
    try:
        return abs(float(shown) - float(expected)) <= 1e-6 * max(1.0, abs(float(expected)))
    except ValueError:
        return False


def projector_matches(args, projector):
    """The twelve arguments as the page shows them against the JSON report's row."""
    def vector(text, expected):
        parts = text.split()
        return len(parts) == 3 and all(same_number(a, b) for a, b in zip(parts, expected))
    return (len(args) == 12 and vector(args[1], projector["position"]) and vector(args[2], projector["axis"])
            and args[3] == str(projector["kind"])
            and args[4] == (projector["shader"]["name"] or "?")
            and args[5] == projector["color"]
            and all(same_number(args[n], projector[key]) for n, key in ((6, "radius"), (7, "height"), (8, "angle")))
            and [args[n] for n in range(9, 13)] == [str(a) for a in projector["args9to12"]])


def check_page(driver, checks, name, html, report, entities):
    driver.get("file://" + os.path.abspath(html))
    WebDriverWait(driver, 60).until(
        lambda d: d.execute_script("return document.body.getAttribute('data-ready') === 'true'"))

    errors = [entry for entry in driver.get_log("browser") if entry["level"] == "SEVERE"]
    checks.check(not errors, "%s: no console error %s" % (name, [e["message"] for e in errors] or ""))
    resources = driver.execute_script("return performance.getEntriesByType('resource').map(function (r) { return r.name; })")
    checks.check(resources == [], "%s: the page loads nothing beyond itself %s" % (name, resources or ""))

    placed = [i for i, entity in enumerate(entities) if with_origin(entity)]
    of_class = [row["index"] for row in report["entities"]]
    frame = settled(driver)
    counted = len(frame["markers"]) + sum(mark["count"] for mark in frame["aggregates"])
    checks.check(counted == len(placed), "%s: fit draws every one of the %d entities with a position, on its own or in "
                 "an aggregate mark (%d)" % (name, len(placed), counted))

    # A marker of the class, sampled where the frame says it is.
    single = next((m for m in frame["markers"] if m["index"] in of_class), None)
    if checks.check(single is not None, "%s: a marker of the class drawn on its own" % name):
        box = driver.execute_script("var r = arguments[0].getBoundingClientRect(); return [r.left, r.top];", canvas_element(driver))
        colour = pixel(driver, box[0] + single["x"], box[1] + single["y"])
        checks.check(near_color(colour, CLASS_COLOR), "%s: the class's colour where the frame put its marker (%s)" % (name, colour))

    # The lights' fill fades as their circles cover more of the screen: a
    # fixed opacity makes thousands of them one blot.
    if report["lights"]:
        faint = [settled(driver).get("lightAlpha")]
        for _ in range(3):
            driver.find_element(By.ID, "zoom-in").click()
        faint.append(settled(driver).get("lightAlpha"))
        driver.find_element(By.ID, "zoom-fit").click()
        frame = settled(driver)
        checks.check(None not in faint and faint[1] < faint[0],
                     "%s: the light radii fade as they cover more of the screen %s" % (name, faint))

    # Entity 3's projector axis in the map's frame, as the JSON report gives
    # it: the engine's (x, y, z) is the map's (x, z, y).
    for axis_mark in frame.get("axes", []):
        if axis_mark["index"] != 3:
            continue
        engine = next(p for p in report["projectors"] if p["entity"] == 3)["axis"]
        mx, my, mz = engine[0], engine[2], engine[1]
        length = (mx * mx + my * my) ** 0.5
        if length > 0.05 * (mx * mx + my * my + mz * mz) ** 0.5:
            ok = axis_mark["kind"] == "arrow" and abs(axis_mark["dx"] - mx / length) < 1e-6 and abs(axis_mark["dy"] + my / length) < 1e-6
        else:
            ok = axis_mark["kind"] == ("toward" if mz > 0 else "away")
        checks.check(ok, "%s: entity 3's axis %s drawn as %s" % (name, engine, axis_mark))

    # Hover over entity 3: its keys, in map order, and its projector.
    move_to_entity(driver, 3)
    title = driver.find_elements(By.CSS_SELECTOR, "#details .entity-title")
    checks.check(bool(title) and title[0].text.startswith("#3 "), "%s: hovering entity 3 names it in the details" % name)
    expected_keys = [(key, value) for key, value in entities[3]]
    shown_keys = [k[:2] for k in details_keys(driver)]
    checks.check(shown_keys == expected_keys,
                 "%s: hovering entity 3 shows its keys %s (shown: %s)" % (name, expected_keys, shown_keys))
    projectors = [p for p in report["projectors"] if p["entity"] == 3]
    tables = driver.find_elements(By.CSS_SELECTOR, "#details table.projector")
    checks.check(len(tables) == len(projectors) >= 1, "%s: entity 3's projector shown" % name)
    if tables and projectors:
        args = {int(row.get_attribute("data-arg")): row.find_element(By.TAG_NAME, "td").text
                for row in tables[0].find_elements(By.TAG_NAME, "tr")}
        checks.check(projector_matches(args, projectors[0]),
                     "%s: its twelve arguments as the JSON report gives them %s" % (name, args))
    cells = driver.find_elements(By.CSS_SELECTOR, "#details table tr td")
    in_map = cells[0].text if cells else ""
    checks.check(in_map.endswith(":" + str(next(row["line"] for row in report["entities"] if row["index"] == 3))),
                 "%s: entity 3's line in the map (%s)" % (name, in_map))

    # The coordinates under the cursor, at entity 3's place: its origin, to
    # within the pixel the mouse lands on.
    x, y = origin_of(entities[3])[:2]
    cursor = driver.find_element(By.ID, "cursor")
    shown_at = [float(cursor.get_attribute("data-u")), float(cursor.get_attribute("data-v"))]
    slack = 2.0 / page_view(driver)["scale"]  # the mouse lands on a whole pixel
    checks.check(abs(shown_at[0] - x) <= slack and abs(shown_at[1] - y) <= slack and
                 cursor.text.startswith("x ") and " y " in cursor.text,
                 "%s: the cursor reads %s over entity 3 at %s %s" % (name, cursor.text, x, y))

    # A click keeps entity 3 when the pointer leaves it; Escape lets it go.
    ActionChains(driver).click().perform()
    move_to_point(driver, 5, 5)
    title = driver.find_elements(By.CSS_SELECTOR, "#details .entity-title")
    checks.check(bool(title) and title[0].text.startswith("#3 "), "%s: a click keeps entity 3 in the details" % name)
    ActionChains(driver).send_keys("\ue00c").perform()  # Escape
    checks.check(not driver.find_elements(By.CSS_SELECTOR, "#details .entity-title"), "%s: Escape clears the details" % name)

    # Zoom by the button and by the wheel, pan by a drag.
    canvas = canvas_element(driver)
    before = page_view(driver)
    driver.find_element(By.ID, "zoom-in").click()
    zoomed = page_view(driver)
    checks.check(zoomed["scale"] > before["scale"], "%s: zoom in enlarges the view %s -> %s" % (name, before["scale"], zoomed["scale"]))
    ActionChains(driver).scroll_from_origin(ScrollOrigin.from_element(canvas, 40, 30), 0, 400).perform()
    wheeled = page_view(driver)
    checks.check(wheeled["scale"] < zoomed["scale"], "%s: the wheel zooms out %s -> %s" % (name, zoomed["scale"], wheeled["scale"]))
    ActionChains(driver).move_to_element_with_offset(canvas, -300, -200).click_and_hold() \
        .move_by_offset(60, 0).move_by_offset(60, 0).release().perform()
    panned = page_view(driver)
    checks.check(panned["cx"] < wheeled["cx"] and panned["scale"] == wheeled["scale"],
                 "%s: a drag pans the view %s -> %s" % (name, wheeled["cx"], panned["cx"]))
    driver.find_element(By.ID, "zoom-fit").click()
    settled(driver)

    # Labels: the same size on the screen at two zooms, never overlapping.
    sizes = {}
    for step in range(2):
        frame = settled(driver)
        labels = frame["labels"]
        overlapping = [(a["index"], b["index"]) for i, a in enumerate(labels) for b in labels[i + 1:] if boxes_overlap(a, b)]
        checks.check(labels and not overlapping, "%s: %d labels at zoom %d, none overlapping %s" % (name, len(labels), step, overlapping[:3]))
        for label in labels:
            sizes.setdefault(label["text"], []).append((round(label["width"], 3), label["height"]))
        driver.find_element(By.ID, "zoom-in").click()
        driver.find_element(By.ID, "zoom-in").click()
    both = {text: size for text, size in sizes.items() if len(size) == 2}
    checks.check(both and all(size[0] == size[1] for size in both.values()),
                 "%s: %d labels shown at both zooms keep their size on the screen" % (name, len(both)))
    driver.find_element(By.ID, "zoom-fit").click()
    settled(driver)

    # Each layer switch takes its marks out of the frame and puts them back;
    # the lights and their walls where the run asked for lights.
    layers = [("reach", lambda f: f["reach"] + len(f["axes"])), ("labels", lambda f: len(f["labels"])),
              ("grid", lambda f: 1 if f.get("gridStep") else 0)]
    if report["lights"]:
        layers += [("lights", lambda f: f["lights"]), ("walls", lambda f: f["walls"])]
    for layer, count in layers:
        shown_before = count(settled(driver))
        click_layer(driver, layer)
        hidden = count(settled(driver))
        click_layer(driver, layer)
        shown_after = count(settled(driver))
        checks.check(shown_before > 0 and hidden == 0 and shown_after == shown_before,
                     "%s: the %s layer hides its marks (%d, %d, %d)" % (name, layer, shown_before, hidden, shown_after))

    # The search: by index, then by class name in any letter case.
    field = driver.find_element(By.ID, "search-text")
    field.clear()
    field.send_keys("#4\n")
    title = driver.find_elements(By.CSS_SELECTOR, "#details .entity-title")
    checks.check(bool(title) and title[0].text.startswith("#4 "), "%s: searching #4 shows entity 4" % name)
    field.clear()
    field.send_keys(report["class"].upper() + "\n")
    found = driver.find_element(By.ID, "search-result").get_attribute("data-found")
    expected = sum(1 for entity in entities if dict(entity).get("classname", "").lower() == report["class"].lower())
    checks.check(found == str(expected), "%s: searching the class finds its %d entities (%s)" % (name, expected, found))
    ActionChains(driver).send_keys("\ue00c").perform()
    driver.find_element(By.ID, "zoom-fit").click()

    # The summary and the leak tracker as the report has them.
    summary = driver.find_element(By.ID, "summary").text
    checks.check("%d of %d map entities" % (len(of_class), len(entities)) in summary
                 and ("clean" if report["clean"] else "FAILED") in summary, "%s: the summary" % name)
    leaks = driver.find_element(By.CSS_SELECTOR, "#leaks .leak-report").text
    checks.check(leaks.split() == report["leakTracker"]["report"].split(), "%s: the leak tracker's report" % name)
    errors = [entry for entry in driver.get_log("browser") if entry["level"] == "SEVERE"]
    checks.check(not errors, "%s: still no console error %s" % (name, [e["message"] for e in errors] or ""))


def indices_of(entities, classname):
    return [i for i, entity in enumerate(entities) if dict(entity).get("classname") == classname]


def check_designer_view(driver, checks, entities):
    """On the generated page: the stack, the height band, a class filter,
    aggregates that zooming separates, the volumes layer, the front view."""
    driver.find_element(By.ID, "zoom-fit").click()
    stack = indices_of(entities, "info_stack")
    cluster = set(indices_of(entities, "info_cluster"))
    frame = settled(driver)
    biggest = max([mark["count"] for mark in frame["aggregates"]] or [0])
    checks.check(biggest >= CLUSTER // 2, "generated: the cluster is one aggregate mark at fit (largest %d)" % biggest)
    driver.execute_script("window.vekPage.showEntityAt(arguments[0], 20)", min(cluster))
    frame = settled(driver)
    checks.check(not frame["aggregates"] and cluster <= drawn_indices(frame),
                 "generated: zoomed in, the cluster's %d entities are markers of their own" % len(cluster))

    # The stack under the cursor, highest first; clicks and ] go through it.
    driver.execute_script("window.vekPage.showEntityAt(arguments[0], 1)", stack[0])
    settled(driver)
    move_to_entity(driver, stack[0])
    items = driver.find_elements(By.CSS_SELECTOR, "#stack li")
    by_height = sorted(stack, key=lambda i: -origin_of(entities[i])[2])
    listed = [int(item.get_attribute("data-index")) for item in items]
    checks.check(listed == by_height and all("height" in item.text for item in items),
                 "generated: the stacked list names the %d entities highest first %s" % (len(stack), listed))

    def pinned():
        title = driver.find_elements(By.CSS_SELECTOR, "#details .entity-title")
        return int(title[0].text.split()[0][1:]) if title else None
    picked = []
    for _ in range(2):
        ActionChains(driver).click().perform()
        picked.append(pinned())
    for _ in range(2):
        ActionChains(driver).send_keys("]").perform()
        picked.append(pinned())
    checks.check(picked == by_height[:2] + by_height[2:] + by_height[:1],
                 "generated: clicks and ] go through the stack %s" % picked)
    ActionChains(driver).send_keys("\ue00c").perform()

    # The height band: only what lies between its heights.
    driver.find_element(By.ID, "zoom-fit").click()
    for field, value in (("band-low", "32"), ("band-high", "96")):
        box = driver.find_element(By.ID, field)
        box.clear()
        box.send_keys(value)
    driver.find_element(By.ID, "band-on").click()
    driver.execute_script("window.vekPage.showEntityAt(arguments[0], 1)", stack[0])
    frame = settled(driver)
    heights = {i: origin_of(entities[i])[2] for i in drawn_indices(frame)}
    outside = [i for i, z in heights.items() if not 32 <= z <= 96]
    checks.check(heights and not outside and set(stack) & set(heights) == {stack[1]},
                 "generated: the band 32 to 96 shows only what lies in it (outside: %s)" % outside[:5])
    driver.find_element(By.ID, "band-on").click()

    # A class filter takes its class out of the frame and its colour off
    # the canvas.
    lights = indices_of(entities, "light")
    driver.execute_script("window.vekPage.showEntityAt(arguments[0], 0.5)", lights[0])
    frame = settled(driver)
    marker = next((m for m in frame["markers"] if m["index"] in lights), None)
    if checks.check(marker is not None, "generated: a light drawn before its class is filtered"):
        box = driver.execute_script("var r = arguments[0].getBoundingClientRect(); return [r.left, r.top];", canvas_element(driver))
        before = pixel(driver, box[0] + marker["x"], box[1] + marker["y"])
        driver.find_element(By.CSS_SELECTOR, '#classes input[data-class="light"]').click()
        frame = settled(driver)
        after = pixel(driver, box[0] + marker["x"], box[1] + marker["y"])
        left = drawn_indices(frame) & set(lights)
        checks.check(not left and before != after and len(frame["markers"]) > 0,
                     "generated: the light filter hides its class (%d left, pixel %s -> %s)" % (len(left), before, after))
        driver.find_element(By.CSS_SELECTOR, '#classes input[data-class="light"]').click()

    # The volumes layer starts hidden.
    driver.find_element(By.ID, "zoom-fit").click()
    hidden = settled(driver)["volumes"]
    click_layer(driver, "volumes")
    shown = settled(driver)["volumes"]
    click_layer(driver, "volumes")
    checks.check(hidden == 0 and shown == 1, "generated: the trigger is drawn only with its layer on (%d, %d)" % (hidden, shown))

    # From the front the stack stands one above the other.
    driver.find_element(By.CSS_SELECTOR, '#views button[data-view="front"]').click()
    settled(driver)
    driver.execute_script("window.vekPage.showEntityAt(arguments[0], 1)", stack[1])
    settled(driver)
    points = [driver.execute_script("return window.vekPage.screenPointOf(arguments[0])", i) for i in by_height]
    checks.check(page_view(driver)["mode"] == "front" and points[0]["y"] < points[1]["y"] < points[2]["y"]
                 and abs(points[0]["x"] - points[2]["x"]) < 0.5,
                 "generated: from the front the stack stands highest on top %s" % points)
    driver.find_element(By.CSS_SELECTOR, '#views button[data-view="top"]').click()


def check_hostile_text(driver, checks, entities):
    index = next(i for i, entity in enumerate(entities) if dict(entity).get("message") == HOSTILE_VALUE)
    checks.check(driver.execute_script("return window.escaped === undefined && document.images.length === 0"),
                 "generated: map text ran no script and made no element")
    field = driver.find_element(By.ID, "search-text")
    field.clear()
    field.send_keys("%d\n" % index)
    checks.check(("message", HOSTILE_VALUE) in [k[:2] for k in details_keys(driver)],
                 "generated: the hostile value shows as its own text")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--vekhost", required=True)
    parser.add_argument("--examples", required=True)
    parser.add_argument("--work", required=True)
    options = parser.parse_args()

    chromium = find_program("VEK_CHROMIUM", ["chromium", "chromium-browser", "google-chrome"])
    chromedriver = find_program("VEK_CHROMEDRIVER", ["chromedriver"], ["/usr/bin/chromedriver"])
    if not chromium or not chromedriver:
        print("SKIP: needs chromium and chromedriver (Debian's chromium and chromium-driver); found %s, %s"
              % (chromium, chromedriver))
        return SKIP

    options.vekhost = os.path.abspath(options.vekhost)
    options.examples = os.path.abspath(options.examples)
    options.work = os.path.abspath(options.work)
    os.makedirs(options.work, exist_ok=True)
    showroom_map = os.path.join(options.examples, "showroom.map")
    showroom = run_vekhost(options.vekhost, options.work, showroom_map,
                           os.path.join(options.examples, "showroom.params"), "showroom")
    generated_map = os.path.join(options.work, "generated.map")
    write_generated_map(generated_map)
    generated = run_vekhost(options.vekhost, options.work, generated_map, None, "generated")
    with open(showroom_map) as text:
        showroom_entities = map_entities(text.read())
    with open(generated_map) as text:
        generated_entities = map_entities(text.read())

    checks = Checks()
    with tempfile.TemporaryDirectory(prefix="vek-chromium-") as profile:
        driver, _ = headless_chromium.start(
            profile, "1400,900", ["--disable-quic", "--disable-component-update", "--disable-sync"],
            chromium, chromedriver, {"goog:loggingPrefs": {"browser": "ALL"}})
        try:
            check_page(driver, checks, "showroom", showroom[0], showroom[1], showroom_entities)
            check_page(driver, checks, "generated", generated[0], generated[1], generated_entities)
            check_designer_view(driver, checks, generated_entities)
            check_hostile_text(driver, checks, generated_entities)
        finally:
            driver.quit()
    if checks.failures:
        print("%d failed:\n  %s" % (len(checks.failures), "\n  ".join(checks.failures)))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
