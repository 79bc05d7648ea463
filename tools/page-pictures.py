#!/usr/bin/env python3
"""Pictures of a `vekhost run --html` page as headless Chromium draws it:
the default view, zoomed in, a height band and the walls layer alone, as
PNG files OUT-default.png, OUT-zoomed.png, OUT-band.png and OUT-walls.png
(docs/images holds those of a first-generation level).

    page-pictures.py PAGE OUT [--zoom X,Y,SCALE] [--band LOW,HIGH]

--zoom centres the zoomed picture on the map's X, Y at SCALE pixels a
unit (default: the middle of the fitted view, 4 times closer). A page
without the page script's test hook (an older page) gets the default and
the zoomed picture only, zoomed by its + button.
"""

import argparse
import os
import sys
import tempfile
import time

import headless_chromium
from selenium.webdriver.support.ui import WebDriverWait


def settle(driver):
    WebDriverWait(driver, 30).until(
        lambda d: d.execute_script("return !window.vekPage || window.vekPage.idle()"))
    time.sleep(0.2)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("page")
    parser.add_argument("out")
    parser.add_argument("--zoom")
    parser.add_argument("--band")
    options = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="vek-pictures-") as profile:
        driver, _ = headless_chromium.start(profile, "1280,800", ["--hide-scrollbars"])
        try:
            driver.get("file://" + os.path.abspath(options.page))
            WebDriverWait(driver, 60).until(
                lambda d: d.execute_script("return document.body.getAttribute('data-ready') === 'true'"))
            settle(driver)
            driver.save_screenshot(options.out + "-default.png")
            modern = driver.execute_script("return !!window.vekPage")
            if not modern:
                for _ in range(3):
                    driver.find_element("id", "zoom-in").click()
                time.sleep(0.5)
                driver.save_screenshot(options.out + "-zoomed.png")
                return 0
            if options.zoom:
                x, y, scale = (float(n) for n in options.zoom.split(","))
            else:
                view = driver.execute_script("return window.vekPage.view()")
                x, y, scale = view["cx"], view["cy"], view["scale"] * 4
            driver.execute_script("window.vekPage.setView(arguments[0], arguments[1], arguments[2])", x, y, scale)
            settle(driver)
            driver.save_screenshot(options.out + "-zoomed.png")
            driver.find_element("id", "zoom-fit").click()
            if options.band:
                low, high = options.band.split(",")
                for field, value in (("band-low", low), ("band-high", high)):
                    box = driver.find_element("id", field)
                    box.clear()
                    box.send_keys(value)
            driver.find_element("id", "band-on").click()
            settle(driver)
            driver.save_screenshot(options.out + "-band.png")
            driver.find_element("id", "band-on").click()
            # The walls alone: the plain circles, reach and labels off.
            for layer in ("lights", "reach", "labels"):
                driver.find_element("css selector", '#layers input[data-layer="%s"]' % layer).click()
            settle(driver)
            driver.save_screenshot(options.out + "-walls.png")
        finally:
            driver.quit()
    return 0


if __name__ == "__main__":
    sys.exit(main())
