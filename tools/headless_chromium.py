"""Headless Chromium under Selenium, started one way for the page's test,
its browser benchmark and its pictures."""

import os
import shutil

from selenium import webdriver
from selenium.webdriver.chrome.service import Service


def start(profile, window, arguments=(), chromium=None, chromedriver=None, capabilities=None):
    """Chromium with its own profile folder and a window of `window`
    ("WIDTH,HEIGHT"), `arguments` added to the common ones; returns the
    driver and its service (whose process is the browser's parent)."""
    options = webdriver.ChromeOptions()
    options.binary_location = chromium or shutil.which("chromium") or "/usr/bin/chromium"
    # Chromium will not start as root inside its sandbox.
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    for argument in ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                     "--disable-dev-shm-usage", "--window-size=" + window, "--user-data-dir=" + profile,
                     *arguments]:
        options.add_argument(argument)
    for name, value in (capabilities or {}).items():
        options.set_capability(name, value)
    service = Service(executable_path=chromedriver or shutil.which("chromedriver") or "/usr/bin/chromedriver")
    return webdriver.Chrome(service=service, options=options), service
