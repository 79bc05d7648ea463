#!/usr/bin/env python3
"""The page of `vekhost run --html` in a real browser: headless Chromium
through selenium opens the page of the showroom run and of a generated map
of a few hundred entities, and checks what a person would: no console error
and no request beyond the page, a marker for every entity with a position,
the details of entity 3 on hover (its keys, its projector's twelve
arguments as the JSON report gives them), zoom and pan changing the view,
a hidden layer's elements hidden, the search, and map text shown as text.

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

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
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


def start_browser(chromium, chromedriver, profile):
    options = webdriver.ChromeOptions()
    options.binary_location = chromium
    # Chromium will not start as root inside its sandbox.
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    for argument in ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", "--disable-dev-shm-usage", "--window-size=1400,900",
                     "--user-data-dir=" + profile]:
        options.add_argument(argument)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    return webdriver.Chrome(service=Service(executable_path=chromedriver), options=options)


def settled(driver):
    """Waits for the layers drawn for what is in view to follow the view."""
    WebDriverWait(driver, 30).until(
        lambda d: d.execute_script("return document.body.getAttribute('data-drawing') === 'false'"))


def view_box(driver):
    text = driver.execute_script("return document.querySelector('#plan > svg').getAttribute('viewBox')")
    return [float(n) for n in text.split()]


def visible_count(driver, selector):
    return driver.execute_script(
        "return Array.from(document.querySelectorAll(arguments[0]))"
        ".filter(function (e) { return e.getClientRects().length > 0; }).length;", selector)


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
    checks.check(len(driver.find_elements(By.CSS_SELECTOR, "#plan .marker")) == len(placed),
                 "%s: one marker for each of the %d entities with a position" % (name, len(placed)))
    class_markers = [int(m.get_attribute("data-index")) for m in driver.find_elements(By.CSS_SELECTOR, "#plan .marker.of-class")]
    checks.check(class_markers == of_class, "%s: the class's markers are its %d entities" % (name, len(of_class)))

    # Hover over entity 3: its keys, in map order, and its projector.
    marker = driver.find_element(By.CSS_SELECTOR, '#plan .marker[data-index="3"]')
    ActionChains(driver).move_to_element(marker).perform()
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

    # A click keeps entity 3 in the panel when the pointer leaves it; Escape
    # lets it go.
    svg = driver.find_element(By.CSS_SELECTOR, "#plan > svg")
    ActionChains(driver).click(marker).move_to_element_with_offset(svg, -440, -290).perform()
    title = driver.find_elements(By.CSS_SELECTOR, "#details .entity-title")
    checks.check(bool(title) and title[0].text.startswith("#3 "), "%s: a click keeps entity 3 in the details" % name)
    ActionChains(driver).send_keys("\ue00c").perform()  # Escape
    checks.check(not driver.find_elements(By.CSS_SELECTOR, "#details .entity-title"), "%s: Escape clears the details" % name)

    # Zoom by the button and by the wheel, pan by a drag.
    before = view_box(driver)
    driver.find_element(By.ID, "zoom-in").click()
    zoomed = view_box(driver)
    checks.check(zoomed[2] < before[2] and zoomed[3] < before[3], "%s: zoom in narrows the view %s -> %s" % (name, before, zoomed))
    ActionChains(driver).scroll_from_origin(ScrollOrigin.from_element(svg, 40, 30), 0, 400).perform()
    wheeled = view_box(driver)
    checks.check(wheeled[2] > zoomed[2], "%s: the wheel zooms out %s -> %s" % (name, zoomed, wheeled))
    ActionChains(driver).move_to_element_with_offset(svg, -300, -300).click_and_hold() \
        .move_by_offset(60, 0).move_by_offset(60, 0).release().perform()
    panned = view_box(driver)
    checks.check(panned[0] < wheeled[0] and panned[2] == wheeled[2], "%s: a drag pans the view %s -> %s" % (name, wheeled, panned))
    driver.find_element(By.ID, "zoom-fit").click()
    settled(driver)

    # Labels only for the entities in view, and only a few hundred: zoomed
    # in far enough, they come.
    labels = len(driver.find_elements(By.CSS_SELECTOR, "#plan .label"))
    checks.check((labels == len(placed)) == (len(placed) <= 400), "%s: %d labels for %d markers in view" % (name, labels, len(placed)))
    for _ in range(6):
        if labels > 0:
            break
        driver.find_element(By.ID, "zoom-in").click()
        settled(driver)
        labels = len(driver.find_elements(By.CSS_SELECTOR, "#plan .label"))
    checks.check(0 < labels <= 400, "%s: zoomed in, %d labels" % (name, labels))

    # Each layer switch hides its elements and shows them again.
    for layer, selector in (("class", "#plan .marker.of-class"), ("other", "#plan .marker.other"),
                            ("lights", "#plan .light"), ("reach", "#plan .reach"), ("labels", "#plan .label"),
                            ("geometry", "#layer-geometry > *")):
        total = len(driver.find_elements(By.CSS_SELECTOR, selector))
        if total == 0:
            # The generated map draws no light of its own; the plan may not
            # draw the map's geometry.
            checks.check(layer in ("other", "lights", "geometry"), "%s: the %s layer is empty" % (name, layer))
            continue
        box = driver.find_element(By.CSS_SELECTOR, '#layers input[data-layer="%s"]' % layer)
        shown_before = visible_count(driver, selector)
        box.click()
        hidden = visible_count(driver, selector)
        box.click()
        shown_after = visible_count(driver, selector)
        checks.check(shown_before > 0 and hidden == 0 and shown_after == shown_before,
                     "%s: the %s layer hides its %d elements (%d, %d, %d shown)" % (name, layer, total, shown_before, hidden, shown_after))

    # The search: by index, then by class name in any letter case.
    field = driver.find_element(By.ID, "search-text")
    field.clear()
    field.send_keys("#4\n")
    title = driver.find_elements(By.CSS_SELECTOR, "#details .entity-title")
    checks.check(bool(title) and title[0].text.startswith("#4 "), "%s: searching #4 shows entity 4" % name)
    field.clear()
    field.send_keys(report["class"].upper() + "\n")
    found = [int(m.get_attribute("data-index")) for m in driver.find_elements(By.CSS_SELECTOR, "#plan .marker.found")]
    checks.check(found == of_class, "%s: searching the class marks its %d entities" % (name, len(of_class)))

    # The summary and the leak tracker as the report has them.
    summary = driver.find_element(By.ID, "summary").text
    checks.check("%d of %d map entities" % (len(of_class), len(entities)) in summary
                 and ("clean" if report["clean"] else "FAILED") in summary, "%s: the summary" % name)
    leaks = driver.find_element(By.CSS_SELECTOR, "#leaks .leak-report").text
    checks.check(leaks.split() == report["leakTracker"]["report"].split(), "%s: the leak tracker's report" % name)
    errors = [entry for entry in driver.get_log("browser") if entry["level"] == "SEVERE"]
    checks.check(not errors, "%s: still no console error %s" % (name, [e["message"] for e in errors] or ""))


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
        driver = start_browser(chromium, chromedriver, profile)
        try:
            check_page(driver, checks, "showroom", showroom[0], showroom[1], showroom_entities)
            check_page(driver, checks, "generated", generated[0], generated[1], generated_entities)
            check_hostile_text(driver, checks, generated_entities)
        finally:
            driver.quit()
    if checks.failures:
        print("%d failed:\n  %s" % (len(checks.failures), "\n  ".join(checks.failures)))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
