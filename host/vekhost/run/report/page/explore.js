// The explorer page of a vekhost run. The run's data is the JSON block
// #run-data; the plan's geometry is the inline SVG in #plan. Over it this
// script draws the page's layers (light radius, projector reach, entities
// of the class, other entities, labels), and wires pan, zoom, the layer
// switches, the search and the details panel. Every entity's marker is
// made once; the rest is made for what is in view, and the details panel
// only for the entity hovered, so that a map of 100,000 entities opens in
// seconds. Map text reaches the page through textContent only.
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
  // The layers drawn for what is in view draw only up to so many elements.
  var LABEL_LIMIT = 400;
  var REQUEST_LIMIT = 3000;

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

  function pageLayer(key) {
    return svgElement("g", { id: "layer-" + key, "class": "layer page-layer" }, svg);
  }

  function rgbOf(color) {
    var rgb = color & 0xFFFFFF;
    return rgb === 0 ? "#ff9f1c" : "#" + rgb.toString(16).padStart(6, "0");
  }

  var lightLayer = pageLayer("lights");
  var reachLayer = pageLayer("reach");
  var selectionLayer = svgElement("g", { id: "selection", "class": "page-layer" }, svg);
  var otherLayer = pageLayer("other");
  var classLayer = pageLayer("class");
  var labelLayer = pageLayer("labels");

  // A marker is a dot of a fixed size on the screen: a path of no length
  // with a round cap, its stroke kept from scaling, so that zooming restyles
  // nothing.
  function dotPath(x, y) { return "M" + x + "," + y + "h0"; }

  var markers = new Array(entities.length);
  var classCount = 0, otherCount = 0;
  (function drawMarkers() {
    var classPart = document.createDocumentFragment();
    var otherPart = document.createDocumentFragment();
    entities.forEach(function (row, index) {
      if (!row[E_HAS_ORIGIN] || !usable(row[E_X]) || !usable(row[E_Y])) return;
      var ofClass = row[E_OF_CLASS] === 1;
      markers[index] = svgElement("path", {
        "class": "marker " + (ofClass ? "of-class" : "other"), d: dotPath(row[E_X], -row[E_Y]),
        "data-index": index
      }, ofClass ? classPart : otherPart);
      if (ofClass) ++classCount; else ++otherCount;
    });
    otherLayer.appendChild(otherPart);
    classLayer.appendChild(classPart);
  })();

  // ---- the view: pan and zoom --------------------------------------------

  var margin = unit * 8;
  var home = {
    x: bounds.minX - margin, y: bounds.minY - margin,
    w: bounds.maxX - bounds.minX + 2 * margin, h: bounds.maxY - bounds.minY + 2 * margin
  };
  var view = { x: home.x, y: home.y, w: home.w, h: home.h };
  var planBox = document.getElementById("plan");
  var planSize = { w: planBox.clientWidth || 1, h: planBox.clientHeight || 1 };

  // Screen pixels per plan unit: the viewBox fitted whole into the plan's box.
  function pixelsPerUnit() { return Math.min(planSize.w / view.w, planSize.h / view.h); }

  // What the viewBox shows, the margins of the fit included.
  function shownArea() {
    var scale = pixelsPerUnit();
    var w = planSize.w / scale, h = planSize.h / scale;
    return { x: view.x - (w - view.w) / 2, y: view.y - (h - view.h) / 2, w: w, h: h };
  }

  var redrawTimer = null;
  function setView(next) {
    if (!(next.w > 0) || !(next.h > 0) || !isFinite(next.w) || !isFinite(next.h)) return;
    view = next;
    svg.setAttribute("viewBox", view.x + " " + view.y + " " + view.w + " " + view.h);
    // What depends on what is in view waits for the zoom or the drag to rest.
    document.body.setAttribute("data-drawing", "true");
    if (redrawTimer !== null) window.clearTimeout(redrawTimer);
    redrawTimer = window.setTimeout(function () {
      redrawTimer = null;
      drawInView();
      document.body.setAttribute("data-drawing", "false");
    }, 60);
  }

  // The plan's point under a place on the screen.
  function planPoint(clientX, clientY) {
    var box = svg.getBoundingClientRect();
    var area = shownArea();
    return { x: area.x + (clientX - box.left) / box.width * area.w, y: area.y + (clientY - box.top) / box.height * area.h };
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
  window.addEventListener("resize", function () {
    planSize = { w: planBox.clientWidth || 1, h: planBox.clientHeight || 1 };
    setView(view);
  });

  function centerOn(index) {
    var row = entities[index];
    if (!row[E_HAS_ORIGIN] || !usable(row[E_X]) || !usable(row[E_Y])) return;
    var w = Math.min(view.w, home.w / 4), h = Math.min(view.h, home.h / 4);
    setView({ x: row[E_X] - w / 2, y: -row[E_Y] - h / 2, w: w, h: h });
  }

  // ---- the layers drawn for what is in view -----------------------------------
  //
  // Light radii, projector reach and labels are drawn for the part of the
  // plan in view only, and only while few enough are in it; past that the
  // layer's switch says to zoom in. Sizes on the screen are fixed: the
  // layers are drawn again after each change of the view.

  function overlaps(area, x, y, reach) {
    return x + reach >= area.x && x - reach <= area.x + area.w && y + reach >= area.y && y - reach <= area.y + area.h;
  }

  var inViewLayers = [
    {
      key: "lights", group: lightLayer, rows: data.lights, limit: REQUEST_LIMIT, note: null,
      near: function (row, area) {
        return usable(row[L_RADIUS]) && row[L_RADIUS] > 0 && overlaps(area, row[R_X], -row[R_Y], row[L_RADIUS]);
      },
      draw: function (row, at, part) {
        var color = rgbOf(row[L_DIFFUSE]);
        svgElement("circle", {
          "class": "light", cx: row[R_X], cy: -row[R_Y], r: row[L_RADIUS], fill: color, stroke: color, "data-light": at
        }, part);
      }
    },
    {
      key: "reach", group: reachLayer, rows: data.projectors, limit: REQUEST_LIMIT, note: null,
      near: function (row, area, scale) {
        var reach = usable(row[P_RADIUS]) && row[P_RADIUS] > 0 ? row[P_RADIUS] : 30 / scale;
        return overlaps(area, row[R_X], -row[R_Y], reach);
      },
      draw: function (row, at, part, scale) { drawProjector(row, at, part, scale); }
    },
    {
      key: "labels", group: labelLayer, rows: entities, limit: LABEL_LIMIT, note: null,
      near: function (row, area, scale, index) {
        return markers[index] !== undefined && overlaps(area, row[E_X], -row[E_Y], 0);
      },
      draw: function (row, index, part, scale) {
        var label = svgElement("text", {
          "class": "label" + (row[E_OF_CLASS] ? " of-class" : ""),
          x: row[E_X] + 7 / scale, y: -row[E_Y] - 5 / scale, "data-index": index
        }, part);
        label.textContent = "#" + index + " " + row[E_CLASS];
      }
    }
  ];

  function drawProjector(row, at, part, scale) {
    var x = row[R_X], y = -row[R_Y];
    if (!usable(x) || !usable(y)) return;
    if (usable(row[P_RADIUS]) && row[P_RADIUS] > 0)
      svgElement("circle", { "class": "reach", cx: x, cy: y, r: row[P_RADIUS], "data-projector": at }, part);
    var ax = row[P_AXIS], ay = row[P_AXIS + 1], az = row[P_AXIS + 2];
    var length = usable(ax) && usable(ay) ? Math.hypot(ax, ay) : 0;
    if (length > 1e-6) {
      // The axis in the plan: 30 pixels long, with a head of 8.
      var dx = ax / length, dy = -ay / length;
      var shaft = 30 / scale, head = 8 / scale;
      var endX = x + dx * shaft, endY = y + dy * shaft;
      svgElement("path", { "class": "axis", d: "M" + x + "," + y + " L" + endX + "," + endY }, part);
      svgElement("path", {
        "class": "axis-head",
        d: "M" + (endX + dx * head) + "," + (endY + dy * head) +
           " L" + (endX - dy * head / 2) + "," + (endY + dx * head / 2) +
           " L" + (endX + dy * head / 2) + "," + (endY - dx * head / 2) + " z"
      }, part);
      return;
    }
    // Along z: a ring, with a dot towards the viewer (+z) or a cross (-z).
    var ring = 9 / scale;
    svgElement("circle", { "class": "axis", cx: x, cy: y, r: ring }, part);
    if (!(az < 0)) {
      svgElement("circle", { "class": "axis-head", cx: x, cy: y, r: 2.5 / scale }, part);
    } else {
      var arm = ring * 0.7;
      svgElement("path", {
        "class": "axis",
        d: "M" + (x - arm) + "," + (y - arm) + " L" + (x + arm) + "," + (y + arm) +
           " M" + (x - arm) + "," + (y + arm) + " L" + (x + arm) + "," + (y - arm)
      }, part);
    }
  }

  function drawInView() {
    var scale = pixelsPerUnit();
    var area = shownArea();
    labelLayer.setAttribute("font-size", String(11 / scale));
    inViewLayers.forEach(function (layer) {
      var group = layer.group;
      while (group.lastChild) group.removeChild(group.lastChild);
      var near = [];
      for (var at = 0; at < layer.rows.length && near.length <= layer.limit; ++at)
        if (layer.near(layer.rows[at], area, scale, at)) near.push(at);
      var tooMany = near.length > layer.limit;
      group.setAttribute("data-in-view", tooMany ? "many" : String(near.length));
      if (layer.note) layer.note.textContent = tooMany ? " (more than " + layer.limit + " in view: zoom in to see them)" : "";
      if (tooMany) return;
      var part = document.createDocumentFragment();
      near.forEach(function (index) { layer.draw(layer.rows[index], index, part, scale); });
      group.appendChild(part);
    });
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
      inViewLayers.forEach(function (layer) {
        if (layer.key === item[0]) layer.note = htmlElement("span", label, "", "note");
      });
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
      selectionRing = svgElement("path", { "class": "selected", d: dotPath(row[E_X], -row[E_Y]) }, selectionLayer);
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
  drawInView();
  document.body.setAttribute("data-ready", "true");
})();
