// The explorer page of a vekhost run. The run's data is the JSON block
// #run-data; the plan's geometry is the inline SVG in #plan. Over it this
// script draws the page's layers (light radius, projector reach, entities
// of the class, other entities, labels), and wires pan, zoom, the layer
// switches, the search and the details panel. Map text reaches the page
// through textContent only.
(function () {
  "use strict";

  var SVG_NS = "http://www.w3.org/2000/svg";
  // Columns of the data block's rows (HtmlReport.cpp writes them).
  var E_LINE = 0, E_CLASS = 1, E_OF_CLASS = 2, E_HAS_ORIGIN = 3, E_X = 4, E_Y = 5, E_Z = 6,
      E_MODEL = 7, E_RESULT = 8, E_KEYS = 9;
  var R_ENTITY = 0, R_LINE = 1, R_X = 2, R_Y = 3, R_Z = 4, R_SHADER = 5;
  var P_AXIS = 6, P_KIND = 9, P_COLOR = 10, P_RADIUS = 11, P_HEIGHT = 12, P_ANGLE = 13,
      P_ARG9 = 14, P_GRANTED = 18;
  var L_RADIUS = 6, L_DIFFUSE = 7, L_AMBIENT = 8;
  var NO_MODEL = -1;
  // Labels are drawn for the entities in view only, and only up to this many.
  var LABEL_LIMIT = 400;

  var data = JSON.parse(document.getElementById("run-data").textContent);
  var entities = data.entities;
  var svg = document.querySelector("#plan > svg");

  // ---- small helpers -------------------------------------------------

  function svgElement(tag, attributes, parent) {
    var element = document.createElementNS(SVG_NS, tag);
    for (var name in attributes) element.setAttribute(name, attributes[name]);
    if (parent) parent.appendChild(element);
    return element;
  }

  function htmlElement(tag, parent, text, className) {
    var element = document.createElement(tag);
    if (text !== undefined && text !== null) element.textContent = String(text);
    if (className) element.className = className;
    if (parent) parent.appendChild(element);
    return element;
  }

  function hex32(number) {
    return "0x" + (number >>> 0).toString(16).toUpperCase().padStart(8, "0");
  }

  function numberText(number) { return number === null ? "NaN or infinite" : String(number); }

  function vectorText(row, at) {
    return numberText(row[at]) + " " + numberText(row[at + 1]) + " " + numberText(row[at + 2]);
  }

  function modelText(model) { return model === NO_MODEL ? "none" : model >= 0 ? "*" + model : String(model); }

  function usable(number) { return typeof number === "number" && isFinite(number); }

  // A table of [heading, value] rows.
  function pairTable(parent, rows, className) {
    var table = htmlElement("table", parent, null, className);
    rows.forEach(function (row) {
      var tr = htmlElement("tr", table);
      htmlElement("th", tr, row[0]);
      htmlElement("td", tr, row[1]);
      if (row.length > 2) tr.setAttribute("data-arg", row[2]);
    });
    return table;
  }

  // Everything after a section's heading.
  function clearAfterHeading(element) {
    while (element.childNodes.length > 1) element.removeChild(element.lastChild);
  }

  // ---- the requests of each entity ------------------------------------

  function byEntity(rows) {
    var map = new Map();
    rows.forEach(function (row, at) {
      var entity = row[R_ENTITY];
      if (!map.has(entity)) map.set(entity, []);
      map.get(entity).push(at);
    });
    return map;
  }
  var projectorsOf = byEntity(data.projectors);
  var lightsOf = byEntity(data.lights);
  var drawsOfModel = new Map();
  data.brushModels.forEach(function (row) { drawsOfModel.set(row[0], row[1]); });

  // ---- the plan: the geometry, then the page's layers --------------------

  svg.removeAttribute("width");
  svg.removeAttribute("height");
  svg.setAttribute("preserveAspectRatio", "xMidYMid meet");
  var geometry = svgElement("g", { id: "layer-geometry", "class": "layer" });
  Array.prototype.slice.call(svg.childNodes).forEach(function (node) {
    var name = node.nodeName.toLowerCase();
    if (name !== "defs" && name !== "title") geometry.appendChild(node);
  });
  svg.appendChild(geometry);

  // The extent of what the page draws, in the plan's coordinates (y down).
  var bounds = { minX: Infinity, minY: Infinity, maxX: -Infinity, maxY: -Infinity };
  function addPoint(x, y) {
    if (!usable(x) || !usable(y)) return;
    bounds.minX = Math.min(bounds.minX, x);
    bounds.maxX = Math.max(bounds.maxX, x);
    bounds.minY = Math.min(bounds.minY, y);
    bounds.maxY = Math.max(bounds.maxY, y);
  }
  function addBox(x, y, half) {
    addPoint(x - half, y - half);
    addPoint(x + half, y + half);
  }
  entities.forEach(function (row) { if (row[E_HAS_ORIGIN]) addPoint(row[E_X], -row[E_Y]); });
  data.lights.forEach(function (row) { if (usable(row[L_RADIUS]) && row[L_RADIUS] > 0) addBox(row[R_X], -row[R_Y], row[L_RADIUS]); });
  data.projectors.forEach(function (row) { if (usable(row[P_RADIUS]) && row[P_RADIUS] > 0) addBox(row[R_X], -row[R_Y], row[P_RADIUS]); });
  var entityBounds = bounds.minX <= bounds.maxX;
  var geometryBox = null;
  try { geometryBox = geometry.getBBox(); } catch (error) { geometryBox = null; }
  // The plan alone (a map without positions) is the view's extent then.
  if (!entityBounds && geometryBox && geometryBox.width > 0) {
    addPoint(geometryBox.x, geometryBox.y);
    addPoint(geometryBox.x + geometryBox.width, geometryBox.y + geometryBox.height);
  }
  if (!(bounds.minX <= bounds.maxX)) addBox(0, 0, 50);
  var extent = Math.max(bounds.maxX - bounds.minX, bounds.maxY - bounds.minY, 1);
  var unit = extent / 100;

  var defs = svg.querySelector("defs") || svgElement("defs", {}, svg);
  var arrowhead = svgElement("marker", {
    id: "page-arrowhead", viewBox: "0 0 10 10", refX: "9", refY: "5", markerUnits: "userSpaceOnUse",
    markerWidth: String(unit * 3), markerHeight: String(unit * 3), orient: "auto"
  }, defs);
  svgElement("path", { d: "M0,0 L10,5 L0,10 z", fill: "#1f77b4" }, arrowhead);

  var layers = {};
  function pageLayer(key) {
    layers[key] = svgElement("g", { id: "layer-" + key, "class": "layer page-layer" }, svg);
    return layers[key];
  }

  function rgbOf(color) {
    var rgb = color & 0xFFFFFF;
    return rgb === 0 ? "#ff9f1c" : "#" + rgb.toString(16).padStart(6, "0");
  }

  var lightLayer = pageLayer("lights");
  data.lights.forEach(function (row, at) {
    if (!usable(row[L_RADIUS]) || row[L_RADIUS] <= 0) return;
    var color = rgbOf(row[L_DIFFUSE]);
    svgElement("circle", {
      "class": "light", cx: row[R_X], cy: -row[R_Y], r: row[L_RADIUS], fill: color, stroke: color,
      "data-light": at
    }, lightLayer);
  });

  var reachLayer = pageLayer("reach");
  var arrowLength = unit * 10;
  data.projectors.forEach(function (row, at) {
    var x = row[R_X], y = -row[R_Y];
    if (!usable(x) || !usable(y)) return;
    if (usable(row[P_RADIUS]) && row[P_RADIUS] > 0)
      svgElement("circle", { "class": "reach", cx: x, cy: y, r: row[P_RADIUS], "data-projector": at }, reachLayer);
    var ax = row[P_AXIS], ay = row[P_AXIS + 1], az = row[P_AXIS + 2];
    var length = usable(ax) && usable(ay) ? Math.hypot(ax, ay) : 0;
    if (length > 1e-6) {
      svgElement("line", {
        "class": "axis", x1: x, y1: y, x2: x + ax / length * arrowLength, y2: y - ay / length * arrowLength,
        "marker-end": "url(#page-arrowhead)"
      }, reachLayer);
      return;
    }
    // Along z: a ring, with a dot towards the viewer (+z) or a cross (-z).
    var ring = unit * 2.2;
    svgElement("circle", { "class": "axis", cx: x, cy: y, r: ring }, reachLayer);
    if (!(az < 0)) {
      svgElement("circle", { "class": "axis-dot", cx: x, cy: y, r: unit * 0.5 }, reachLayer);
    } else {
      var arm = ring * 0.7;
      svgElement("path", {
        "class": "axis",
        d: "M" + (x - arm) + "," + (y - arm) + " L" + (x + arm) + "," + (y + arm) +
           " M" + (x - arm) + "," + (y + arm) + " L" + (x + arm) + "," + (y - arm)
      }, reachLayer);
    }
  });

  var otherLayer = pageLayer("other");
  var classLayer = pageLayer("class");
  var markers = new Array(entities.length);
  var classCount = 0, otherCount = 0;
  (function drawMarkers() {
    var classPart = document.createDocumentFragment();
    var otherPart = document.createDocumentFragment();
    entities.forEach(function (row, index) {
      if (!row[E_HAS_ORIGIN] || !usable(row[E_X]) || !usable(row[E_Y])) return;
      var ofClass = row[E_OF_CLASS] === 1;
      markers[index] = svgElement("circle", {
        "class": "marker " + (ofClass ? "of-class" : "other"), cx: row[E_X], cy: -row[E_Y], r: unit * 0.9,
        "data-index": index
      }, ofClass ? classPart : otherPart);
      if (ofClass) ++classCount; else ++otherCount;
    });
    otherLayer.appendChild(otherPart);
    classLayer.appendChild(classPart);
  })();

  var labelLayer = pageLayer("labels");
  var selectionLayer = svgElement("g", { id: "selection", "class": "page-layer" }, svg);

  // ---- the view: pan and zoom --------------------------------------------

  var margin = unit * 8;
  var home = {
    x: bounds.minX - margin, y: bounds.minY - margin,
    w: bounds.maxX - bounds.minX + 2 * margin, h: bounds.maxY - bounds.minY + 2 * margin
  };
  var view = { x: home.x, y: home.y, w: home.w, h: home.h };
  var labelsPending = false;

  function pixelsPerUnit() {
    var matrix = svg.getScreenCTM();
    return matrix && matrix.a > 0 ? matrix.a : 1;
  }

  function setView(next) {
    if (!(next.w > 0) || !(next.h > 0) || !isFinite(next.w) || !isFinite(next.h)) return;
    view = next;
    svg.setAttribute("viewBox", view.x + " " + view.y + " " + view.w + " " + view.h);
    // Markers and labels keep their size on the screen.
    var scale = pixelsPerUnit();
    svg.style.setProperty("--marker-r", (4 / scale) + "px");
    svg.style.setProperty("--label-size", (11 / scale) + "px");
    if (!labelsPending) {
      labelsPending = true;
      window.requestAnimationFrame(function () {
        labelsPending = false;
        drawLabels();
      });
    }
  }

  // The plan's point under a place on the screen.
  function planPoint(clientX, clientY) {
    var point = svg.createSVGPoint();
    point.x = clientX;
    point.y = clientY;
    var matrix = svg.getScreenCTM();
    return matrix ? point.matrixTransform(matrix.inverse()) : { x: view.x + view.w / 2, y: view.y + view.h / 2 };
  }

  function zoomAround(x, y, factor) {
    setView({ x: x - (x - view.x) * factor, y: y - (y - view.y) * factor, w: view.w * factor, h: view.h * factor });
  }

  function zoomCentered(factor) { zoomAround(view.x + view.w / 2, view.y + view.h / 2, factor); }

  svg.addEventListener("wheel", function (event) {
    event.preventDefault();
    var point = planPoint(event.clientX, event.clientY);
    zoomAround(point.x, point.y, Math.exp(Math.max(-5, Math.min(5, event.deltaY * 0.0015))));
  }, { passive: false });

  var drag = null;
  var dragged = false;
  svg.addEventListener("pointerdown", function (event) {
    if (event.button !== 0) return;
    drag = { x: event.clientX, y: event.clientY, view: view, scale: pixelsPerUnit(), id: event.pointerId };
    dragged = false;
  });
  svg.addEventListener("pointermove", function (event) {
    if (!drag) return;
    var dx = event.clientX - drag.x, dy = event.clientY - drag.y;
    if (!dragged && Math.abs(dx) + Math.abs(dy) < 4) return;
    if (!dragged) {
      dragged = true;
      svg.classList.add("dragging");
      svg.setPointerCapture(drag.id);
    }
    setView({ x: drag.view.x - dx / drag.scale, y: drag.view.y - dy / drag.scale, w: drag.view.w, h: drag.view.h });
  });
  function endDrag() {
    drag = null;
    svg.classList.remove("dragging");
  }
  svg.addEventListener("pointerup", endDrag);
  svg.addEventListener("pointercancel", endDrag);

  document.getElementById("zoom-in").addEventListener("click", function () { zoomCentered(1 / 1.5); });
  document.getElementById("zoom-out").addEventListener("click", function () { zoomCentered(1.5); });
  document.getElementById("zoom-fit").addEventListener("click", function () {
    setView({ x: home.x, y: home.y, w: home.w, h: home.h });
  });
  window.addEventListener("resize", function () { setView(view); });

  function centerOn(index) {
    var row = entities[index];
    if (!row[E_HAS_ORIGIN] || !usable(row[E_X]) || !usable(row[E_Y])) return;
    var w = Math.min(view.w, home.w / 4), h = Math.min(view.h, home.h / 4);
    setView({ x: row[E_X] - w / 2, y: -row[E_Y] - h / 2, w: w, h: h });
  }

  // ---- labels: the entities in view, when few enough ------------------------

  var labelNote = null;
  function drawLabels() {
    while (labelLayer.lastChild) labelLayer.removeChild(labelLayer.lastChild);
    var scale = pixelsPerUnit();
    var inView = [];
    for (var index = 0; index < markers.length; ++index) {
      if (!markers[index]) continue;
      var row = entities[index];
      var x = row[E_X], y = -row[E_Y];
      if (x < view.x || x > view.x + view.w || y < view.y || y > view.y + view.h) continue;
      inView.push(index);
      if (inView.length > LABEL_LIMIT) break;
    }
    if (labelNote) labelNote.textContent = inView.length > LABEL_LIMIT
      ? " (more than " + LABEL_LIMIT + " entities in view: zoom in to see them)" : "";
    if (inView.length > LABEL_LIMIT) return;
    var part = document.createDocumentFragment();
    inView.forEach(function (index) {
      var row = entities[index];
      var label = svgElement("text", {
        "class": "label" + (row[E_OF_CLASS] ? " of-class" : ""),
        x: row[E_X] + 6 / scale, y: -row[E_Y] - 5 / scale, "data-index": index
      }, part);
      label.textContent = "#" + index + " " + row[E_CLASS];
    });
    labelLayer.appendChild(part);
  }

  // ---- the layer switches -----------------------------------------------

  (function layerSwitches() {
    var panel = document.getElementById("layers");
    var items = [
      ["geometry", geometry, svg.getAttribute("data-geometry") === "none"
        ? "the map's geometry (none: the plan draws nothing of this map)"
        : "the map's geometry (plan, scale bar, legend)", null],
      ["class", classLayer, "entities of class " + data["class"] + " (" + classCount + ")", "#d62728"],
      ["other", otherLayer, "other entities (" + otherCount + ")", "#8c8c8c"],
      ["reach", reachLayer, "projector reach and axis (" + data.projectors.length + ")", "#1f77b4"],
      ["lights", lightLayer, "omni light radius (" + data.lights.length + ")", "#ff9f1c"],
      ["labels", labelLayer, "labels", null]
    ];
    items.forEach(function (item) {
      var label = htmlElement("label", panel);
      var box = htmlElement("input", label);
      box.type = "checkbox";
      box.checked = true;
      box.setAttribute("data-layer", item[0]);
      var swatch = htmlElement("span", label, null, "swatch");
      if (item[3]) swatch.style.background = item[3];
      label.appendChild(document.createTextNode(item[2]));
      if (item[0] === "labels") labelNote = htmlElement("span", label, "", "note");
      box.addEventListener("change", function () {
        item[1].style.display = box.checked ? "" : "none";
      });
    });
  })();

  // ---- the details panel: filled on hover or click ---------------------------

  var details = document.getElementById("details");
  var pinned = null;
  var shown = null;
  var selectionRing = null;

  function projectorRows(row) {
    return [
      ["1 position", vectorText(row, R_X), 1],
      ["2 axis", vectorText(row, P_AXIS), 2],
      ["3 kind", row[P_KIND], 3],
      ["4 shader", row[R_SHADER] === "" ? "?" : row[R_SHADER], 4],
      ["5 color", hex32(row[P_COLOR]), 5],
      ["6 radius", numberText(row[P_RADIUS]), 6],
      ["7 height", numberText(row[P_HEIGHT]), 7],
      ["8 angle", numberText(row[P_ANGLE]), 8],
      ["9", row[P_ARG9], 9],
      ["10", row[P_ARG9 + 1], 10],
      ["11", row[P_ARG9 + 2], 11],
      ["12", row[P_ARG9 + 3], 12]
    ];
  }

  function showEntity(index) {
    if (shown === index) return;
    shown = index;
    clearAfterHeading(details);
    if (index === null) {
      htmlElement("p", details, "hover over a marker, or click it to keep it here", "hint");
      return;
    }
    var row = entities[index];
    htmlElement("h3", details, "#" + index + " " + row[E_CLASS], "entity-title");
    details.setAttribute("data-index", index);
    pairTable(details, [
      ["in the map", data.map + ":" + row[E_LINE]],
      ["class", row[E_OF_CLASS] ? "of class " + data["class"] + ", handed to the plug-in" : "another class, left alone"],
      ["position", row[E_HAS_ORIGIN] ? vectorText(row, E_X) : "none"],
      ["brush model", modelText(row[E_MODEL])]
    ].concat(row[E_OF_CLASS] ? [["CreateCustomStatic", row[E_RESULT] === 0 ? "0" : hex32(row[E_RESULT])]] : []));

    htmlElement("h3", details, "keys (" + row[E_KEYS].length + ")");
    var keys = htmlElement("table", details, null, "keys");
    var head = htmlElement("tr", keys);
    htmlElement("th", head, "key");
    htmlElement("th", head, "value");
    htmlElement("th", head, "line");
    row[E_KEYS].forEach(function (pair) {
      var tr = htmlElement("tr", keys);
      htmlElement("td", tr, pair[0]);
      htmlElement("td", tr, pair[1]);
      htmlElement("td", tr, pair[2], "num");
      if (pair.length > 3) {
        var changed = htmlElement("tr", keys, null, "changed");
        htmlElement("td", changed, "");
        htmlElement("td", changed, "the plug-in left " + JSON.stringify(pair[3]) + " in it", "note");
        htmlElement("td", changed, "");
      }
    });

    var projectors = projectorsOf.get(index) || [];
    var lights = lightsOf.get(index) || [];
    var model = row[E_MODEL];
    var draws = model === NO_MODEL ? undefined : drawsOfModel.get(model);
    if (projectors.length === 0 && lights.length === 0 && draws === undefined) {
      htmlElement("p", details, "no requests while the world was built", "note");
    }
    projectors.forEach(function (at, nth) {
      var projector = data.projectors[at];
      htmlElement("h3", details, "projector" + (projectors.length > 1 ? " " + (nth + 1) : "") +
        " (line " + projector[R_LINE] + ", " + (projector[P_GRANTED] ? "granted" : "refused") + ")");
      pairTable(details, projectorRows(projector), "projector");
    });
    lights.forEach(function (at, nth) {
      var light = data.lights[at];
      htmlElement("h3", details, "omni light" + (lights.length > 1 ? " " + (nth + 1) : "") + " (line " + light[R_LINE] + ")");
      pairTable(details, [
        ["position", vectorText(light, R_X)],
        ["radius", numberText(light[L_RADIUS])],
        ["diffuse", hex32(light[L_DIFFUSE])],
        ["ambient", hex32(light[L_AMBIENT])],
        ["shader", light[R_SHADER] === "" ? "?" : light[R_SHADER]]
      ], "light");
    });
    if (draws !== undefined) {
      htmlElement("h3", details, "brush model draws");
      htmlElement("p", details, modelText(model) + ": " + draws + " draws, by every entity of that model", "draws");
    }
  }

  function select(index) {
    pinned = index;
    if (selectionRing) selectionRing.remove();
    selectionRing = null;
    if (index !== null && markers[index]) {
      var row = entities[index];
      selectionRing = svgElement("circle", { "class": "selected", cx: row[E_X], cy: -row[E_Y], r: unit * 2 }, selectionLayer);
    }
    shown = undefined;
    showEntity(index);
  }

  function markerIndex(target) {
    return target && target.classList && target.classList.contains("marker")
      ? Number(target.getAttribute("data-index")) : null;
  }

  svg.addEventListener("mouseover", function (event) {
    var index = markerIndex(event.target);
    if (index !== null) showEntity(index);
  });
  svg.addEventListener("mouseout", function (event) {
    if (markerIndex(event.target) !== null && markerIndex(event.relatedTarget) === null) showEntity(pinned);
  });
  svg.addEventListener("click", function (event) {
    if (dragged) return;
    select(markerIndex(event.target));
  });
  document.addEventListener("keydown", function (event) {
    if (event.key === "Escape") select(null);
  });

  // ---- the search: an entity's index, or a class name ----------------------

  var found = [];
  document.getElementById("search").addEventListener("submit", function (event) {
    event.preventDefault();
    var text = document.getElementById("search-text").value.trim();
    var result = document.getElementById("search-result");
    result.textContent = "";
    found.forEach(function (index) { markers[index].classList.remove("found"); });
    found = [];
    if (text === "") return;
    var number = /^#?[0-9]+$/.test(text) ? Number(text.replace("#", "")) : NaN;
    if (!isNaN(number)) {
      if (number >= entities.length) {
        result.textContent = "no entity #" + number + " (the map has " + entities.length + ")";
        return;
      }
      select(number);
      centerOn(number);
      result.textContent = "entity #" + number + (markers[number] ? "" : ", which has no position");
      return;
    }
    var wanted = text.toLowerCase();
    var matches = [];
    entities.forEach(function (row, index) { if (row[E_CLASS].toLowerCase() === wanted) matches.push(index); });
    if (matches.length === 0) {
      result.textContent = "no entity of class " + text;
      return;
    }
    matches.forEach(function (index) {
      if (!markers[index]) return;
      markers[index].classList.add("found");
      found.push(index);
    });
    result.textContent = matches.length + " of class " + text + ":";
    matches.slice(0, 12).forEach(function (index) {
      var button = htmlElement("button", result, "#" + index);
      button.type = "button";
      button.addEventListener("click", function () { select(index); centerOn(index); });
    });
    if (matches.length > 12) result.appendChild(document.createTextNode(" and " + (matches.length - 12) + " more"));
  });

  // ---- the summary, the leak tracker, the console -----------------------------

  (function summary() {
    var clean = data.problems.length === 0;
    var result = document.getElementById("result");
    htmlElement("span", result, clean ? "clean" : "FAILED", clean ? "clean" : "failed");
    result.appendChild(document.createTextNode(clean ? "" : ": " + data.problems.join("; ")));

    var panel = document.getElementById("summary");
    var shaders = data.shaders;
    var rows = [
      ["map", data.map],
      ["plug-in", data.plugin],
      ["class", data["class"] + ": " + data.classEntities + " of " + entities.length + " map entities"],
      ["module", data.module],
      ["autosave", data.autosave],
      ["frames", data.frames],
      ["projectors", data.projectors.length + " while the world was built, " + data.projectorRequests + " requests"],
      ["omni lights", data.lights.length + " while the world was built, " + data.lightRequests + " requests"],
      ["shaders", shaders.created + " created, " + shaders.destroyed + " destroyed, " + shaders.live + " live" +
        (shaders.badDestroys > 0 ? ", " + shaders.badDestroys + " bad destroys" : "")],
      ["brush models drawn", data.brushDraws + " draws" + (data.brushModels.length > 0 ? ": " +
        data.brushModels.map(function (row) { return modelText(row[0]) + " " + row[1]; }).join(", ") : "")]
    ];
    if (data.save) rows.push(["save", data.save.path + (data.save.done ? " written" : " FAILED")]);
    if (data.backup) rows.push(["backup", data.backup.path + (data.backup.done ? " backed up" : " FAILED")]);
    rows.push(["result", clean ? "clean" : "FAILED"]);
    pairTable(panel, rows, "summary");
    if (!clean) {
      var list = htmlElement("ul", panel, null, "problems");
      data.problems.forEach(function (problem) { htmlElement("li", list, problem); });
    }

    var leaks = data.leaks;
    var leakPanel = document.getElementById("leaks");
    pairTable(leakPanel, [
      ["state", leaks.clean ? "clean" : "NOT clean"],
      ["blocks", leaks.allocated + " allocated, " + leaks.freed + " freed, " + leaks.live + " live"],
      ["bad frees", leaks.badFrees],
      ["reported twice", leaks.duplicateAllocs],
      ["failures", leaks.failures]
    ], "leak-counts");
    htmlElement("pre", leakPanel, leaks.report === "" ? "(no report)" : leaks.report, "leak-report");

    var console = data.console.replace(/^\n/, "").replace(/\n$/, "");
    htmlElement("pre", document.getElementById("console"), console === "" ? "(nothing)" : console);
  })();

  setView(view);
  document.body.setAttribute("data-ready", "true");
})();
