// The explorer page of a vekhost run, drawn on one canvas. The run's data
// is in the page's data blocks (PageData.h: run-data, run-texts, run-keys,
// run-columns), read here through the tables' column names. A frame draws
// only what is in view, found through a grid index over the entities; where
// many fall in one cell of the screen they are one mark with their count.
// The level's geometry is drawn once for each zoom into a cached layer that
// pans with the view. Markers and labels keep their size on the screen;
// labels never overlap. An entity's keys are read from run-keys when it is
// shown. Map text reaches the page through textContent only.
(function () {
  "use strict";

  var BIN = 16;               // pixels: the screen cell one aggregate mark stands for
  var MOST_SINGLES = 3;       // a cell of more entities than this is one aggregate mark
  var LABEL_CANDIDATES = 1500;  // past this many markers in view, no labels
  var CIRCLE_LIMIT = 4000;    // past this many reach circles in view, none
  var PICK = 8;               // pixels around the cursor that count as under it
  var LABEL_FONT = 11;        // pixels
  var NO_MODEL = -1;

  function element(id) { return document.getElementById(id); }

  // ---- the data blocks ------------------------------------------------------

  var data = JSON.parse(element("run-data").textContent);
  var texts = JSON.parse(element("run-texts").textContent);
  var keysText = element("run-keys").textContent;

  function decodeBase64(text) {
    if (typeof Uint8Array.fromBase64 === "function") return Uint8Array.fromBase64(text);
    var binary = atob(text);
    var bytes = new Uint8Array(binary.length);
    for (var i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }
  var block = decodeBase64(element("run-columns").textContent.trim());
  var buffer = block.buffer;
  var bufferStart = block.byteOffset;

  var UNSIGNED = { u8: Uint8Array, u16: Uint16Array, u32: Uint32Array };

  // A column by its encoding (PageData.h): at(row) for one row, array() for
  // all of them, made once.
  function makeColumn(table, spec) {
    var rows = table.rows, made = null;
    var column = { name: spec.name, at: null, array: function () { return made || (made = build()); } };
    function view(Type, at, count) { return new Type(buffer, bufferStart + at, count); }
    var build;
    if (spec.enc === "const") {
      column.at = function () { return spec.value; };
      build = function () { return new Float64Array(rows).fill(spec.value); };
    } else if (spec.enc === "f32") {
      var reals = view(Float32Array, spec.at, rows);
      column.at = function (row) { return reals[row]; };
      build = function () { return reals; };
    } else if (spec.enc === "f64") {
      var wide = view(Float64Array, spec.at, rows);
      column.at = function (row) { return wide[row]; };
      build = function () { return wide; };
    } else if (spec.enc === "grid") {
      build = function () {
        var all = new Float32Array(rows), at = spec.at, steps = 0, unit = Math.pow(2, -spec.shift);
        for (var i = 0; i < rows; ++i) {
          var zigzag = 0, weight = 1, byte;
          do {
            byte = block[at++];
            zigzag += (byte & 127) * weight;
            weight *= 128;
          } while (byte & 128);
          steps += zigzag % 2 === 1 ? -(zigzag + 1) / 2 : zigzag / 2;
          all[i] = steps * unit;
        }
        return all;
      };
      column.at = function (row) { return column.array()[row]; };
    } else if (spec.enc === "dict") {
      var values = view(Float32Array, spec.values, spec.size), codes = view(Uint8Array, spec.at, rows);
      column.at = function (row) { return values[codes[row]]; };
      build = function () {
        var all = new Float32Array(rows);
        for (var i = 0; i < rows; ++i) all[i] = values[codes[i]];
        return all;
      };
    } else if (spec.enc === "range") {
      var stored = view(UNSIGNED[spec.type], spec.at, rows), base = spec.base;
      if (spec.delta) {
        build = function () {
          var all = new Float64Array(rows), sum = 0;
          for (var i = 0; i < rows; ++i) { sum += stored[i] + base; all[i] = sum; }
          return all;
        };
        column.at = function (row) { return column.array()[row]; };
      } else {
        column.at = function (row) { return stored[row] + base; };
        build = function () {
          var all = new Float64Array(rows);
          for (var i = 0; i < rows; ++i) all[i] = stored[i] + base;
          return all;
        };
      }
    } else if (spec.enc === "like") {
      column.at = function (row) {
        var by = table.col(spec.by).at(row);
        return tables[spec.table].col(spec.column).at(by);
      };
      build = function () {
        var all = new Float32Array(rows), by = table.col(spec.by).array(), other = tables[spec.table].col(spec.column);
        for (var i = 0; i < rows; ++i) all[i] = other.at(by[i]);
        return all;
      };
    } else {
      throw new Error("unknown column encoding " + spec.enc);
    }
    return column;
  }

  var tables = {};
  Object.keys(data.tables).forEach(function (name) {
    var spec = data.tables[name];
    var table = { name: name, rows: spec.rows, columns: {} };
    table.col = function (column) {
      var found = table.columns[column];
      if (!found) throw new Error("no column " + column + " in " + name);
      return found;
    };
    spec.columns.forEach(function (columnSpec) { table.columns[columnSpec.name] = makeColumn(table, columnSpec); });
    tables[name] = table;
  });

  var entities = tables.entities, projectors = tables.projectors, lights = tables.lights;
  var shapes = tables.shapes;
  var entityCount = entities.rows;
  var entityX = entities.col("x").array(), entityY = entities.col("y").array(), entityZ = entities.col("z").array();
  var entityFlags = entities.col("flags").array(), entityClass = entities.col("class").array();
  var OF_CLASS = 1, HAS_POSITION = 2;

  function placed(index) {
    return (entityFlags[index] & HAS_POSITION) !== 0 && isFinite(entityX[index]) && isFinite(entityY[index]) &&
      isFinite(entityZ[index]);
  }

  // Each entity's record in run-keys begins at keysStart[index].
  var keysStart = (function () {
    var lengths = entities.col("keys"), starts = new Float64Array(entityCount + 1);
    for (var i = 0; i < entityCount; ++i) starts[i + 1] = starts[i] + lengths.at(i);
    return starts;
  })();

  function unescapeText(text) {
    return text.replace(/\\(u[0-9a-f]{4}|.)/g, function (all, code) {
      if (code.length === 5) return String.fromCharCode(parseInt(code.slice(1), 16));
      return code === "t" ? "\t" : code === "n" ? "\n" : code === "r" ? "\r" : code;
    });
  }

  // [key, value, line, what the plug-in left or undefined] for each key.
  function keysOf(index) {
    var record = keysText.slice(keysStart[index], keysStart[index + 1]);
    var line = entities.col("line").at(index), keys = [];
    record.split("\n").forEach(function (text) {
      if (text === "") return;
      var fields = text.split("\t");
      line += 1 + (fields.length > 2 ? Number(fields[2]) : 0);
      var value = fields[1] === "\\c" ? texts[entityClass[index]]
        : fields[1] === "\\p" ? floatText(entityX[index]) + " " + floatText(entityY[index]) + " " + floatText(entityZ[index])
        : unescapeText(fields[1]);
      keys.push([texts[Number(fields[0])], value, line,
        fields.length > 3 ? unescapeText(fields[3]) : undefined]);
    });
    return keys;
  }

  // Rows of a table by the row of another they belong to (a request's
  // entity, a reach's light): first[owner], then next[row].
  function rowsBy(table, column, owners) {
    var first = new Int32Array(owners).fill(-1), next = new Int32Array(table.rows).fill(-1);
    var last = new Int32Array(owners).fill(-1), owner = table.col(column).array();
    for (var row = 0; row < table.rows; ++row) {
      var entity = owner[row];
      if (!(entity >= 0 && entity < owners)) continue;
      if (first[entity] < 0) first[entity] = row; else next[last[entity]] = row;
      last[entity] = row;
    }
    return function (entity) {
      var found = [];
      for (var row = first[entity]; row >= 0; row = next[row]) found.push(row);
      return found;
    };
  }
  var projectorsOf = rowsBy(projectors, "entity", entityCount), lightsOf = rowsBy(lights, "entity", entityCount);
  var reachesOf = rowsBy(tables.reaches, "light", lights.rows);
  var drawsOfModel = new Map();
  (function () {
    var models = tables.brushModels;
    for (var i = 0; i < models.rows; ++i) drawsOfModel.set(models.col("model").at(i), models.col("draws").at(i));
  })();

  // ---- texts --------------------------------------------------------------------

  function htmlElement(tag, parent, text, className) {
    var made = document.createElement(tag);
    if (text !== undefined && text !== null) made.textContent = String(text);
    if (className) made.className = className;
    if (parent) parent.appendChild(made);
    return made;
  }

  function hex32(number) { return "0x" + (number >>> 0).toString(16).toUpperCase().padStart(8, "0"); }

  // A float as its shortest text that reads back as the same float.
  function floatText(number) {
    if (!isFinite(number)) return "NaN or infinite";
    var single = Math.fround(number);
    for (var digits = 1; digits < 10; ++digits) {
      var text = Number(single.toPrecision(digits));
      if (Math.fround(text) === single) return String(text);
    }
    return String(single);
  }

  function modelText(model) { return model === NO_MODEL ? "none" : model >= 0 ? "*" + model : String(model); }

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

  function clearAfterHeading(section) {
    while (section.childNodes.length > 1) section.removeChild(section.lastChild);
  }

  // ---- classes: a colour, a count and a filter each ---------------------------------

  var PALETTE = ["#1f77b4", "#2ca02c", "#9467bd", "#8c564b", "#e377c2", "#17becf", "#bcbd22", "#ff7f0e",
                 "#393b79", "#637939", "#843c39", "#7b4173"];
  var OTHER_COLOR = "#8c8c8c", CLASS_COLOR = "#d62728";
  var classes = new Map();  // text index -> { name, count, color, hidden }
  for (var at = 0; at < entityCount; ++at) {
    var text = entityClass[at], known = classes.get(text);
    if (!known) classes.set(text, known = { text: text, name: texts[text], count: 0, placed: 0, ofClass: false });
    ++known.count;
    if (placed(at)) ++known.placed;
    if (entityFlags[at] & OF_CLASS) known.ofClass = true;
  }
  var classOrder = Array.from(classes.values()).sort(function (a, b) {
    return (b.ofClass - a.ofClass) || (b.count - a.count) || (a.name < b.name ? -1 : a.name > b.name ? 1 : 0);
  });
  var colorOfClass = [];  // by text index
  var hiddenClass = new Uint8Array(texts.length);
  (function () {
    var next = 0;
    classOrder.forEach(function (entry) {
      entry.color = entry.ofClass ? CLASS_COLOR : next < PALETTE.length ? PALETTE[next++] : OTHER_COLOR;
      colorOfClass[entry.text] = entry.color;
    });
  })();

  // ---- what is shown: views, the height band, filters ---------------------------------

  var mode = "top";  // top: x right, y up; front: x right, z up; side: y right, z up
  var band = { on: false, low: 0, high: 0 };
  var anyClassHidden = false;
  var filterRound = 0;  // counts the changes of the class filters
  var hiddenCount = 0;

  function shownEntity(index) {
    if (!placed(index)) return false;
    if (anyClassHidden && hiddenClass[entityClass[index]]) return false;
    return !band.on || (entityZ[index] >= band.low && entityZ[index] <= band.high);
  }

  function planeOf(index, which) {
    var m = which || mode;
    return m === "top" ? [entityX[index], entityY[index]] : m === "front" ? [entityX[index], entityZ[index]]
      : [entityY[index], entityZ[index]];
  }

  // ---- the grid index -----------------------------------------------------------------

  // Items with a place (u, v) sorted by the grid cell they fall in, so that a
  // rectangle's items are the runs of the cells it covers.
  function GridIndex(count, uOf, vOf, keep) {
    var minU = Infinity, minV = Infinity, maxU = -Infinity, maxV = -Infinity, kept = 0;
    var us = new Float32Array(count), vs = new Float32Array(count);
    for (var i = 0; i < count; ++i) {
      if (!keep(i)) { us[i] = NaN; continue; }
      var u = us[i] = uOf(i), v = vs[i] = vOf(i);
      if (u < minU) minU = u;
      if (u > maxU) maxU = u;
      if (v < minV) minV = v;
      if (v > maxV) maxV = v;
      ++kept;
    }
    if (kept === 0) { minU = minV = 0; maxU = maxV = 1; }
    var width = Math.max(maxU - minU, 1e-3), height = Math.max(maxV - minV, 1e-3);
    var cells = Math.max(1, Math.ceil(kept / 8));
    var columns = Math.max(1, Math.min(4096, Math.round(Math.sqrt(cells * width / height))));
    var rows = Math.max(1, Math.min(4096, Math.ceil(cells / columns)));
    var cellW = width / columns * (1 + 1e-9), cellH = height / rows * (1 + 1e-9);
    var cellOf = new Int32Array(count), start = new Int32Array(columns * rows + 1), items = new Int32Array(kept);
    for (i = 0; i < count; ++i) {
      if (us[i] !== us[i]) { cellOf[i] = -1; continue; }
      var c = Math.min(columns - 1, Math.floor((us[i] - minU) / cellW)) +
              Math.min(rows - 1, Math.floor((vs[i] - minV) / cellH)) * columns;
      cellOf[i] = c;
      ++start[c + 1];
    }
    for (c = 0; c < columns * rows; ++c) start[c + 1] += start[c];
    var fill = start.slice(0, columns * rows);
    for (i = 0; i < count; ++i) if (cellOf[i] >= 0) items[fill[cellOf[i]]++] = i;
    return {
      us: us, vs: vs, start: start, items: items, columns: columns, rows: rows, minU: minU, minV: minV,
      cellW: cellW, cellH: cellH, kept: kept,
      bounds: { minU: minU, minV: minV, maxU: maxU, maxV: maxV, empty: kept === 0 },
      // The cells a rectangle of the plane covers: [c0, c1, r0, r1].
      cover: function (u0, v0, u1, v1) {
        return [Math.max(0, Math.floor((u0 - minU) / cellW)), Math.min(columns - 1, Math.floor((u1 - minU) / cellW)),
                Math.max(0, Math.floor((v0 - minV) / cellH)), Math.min(rows - 1, Math.floor((v1 - minV) / cellH))];
      },
      // How many items the cells a rectangle covers hold: at least those in it.
      countAround: function (u0, v0, u1, v1) {
        var range = this.cover(u0, v0, u1, v1), total = 0;
        if (range[0] > range[1]) return 0;
        for (var r = range[2]; r <= range[3]; ++r) total += start[range[1] + r * columns + 1] - start[range[0] + r * columns];
        return total;
      },
      each: function (u0, v0, u1, v1, visit) {
        var range = this.cover(u0, v0, u1, v1);
        for (var r = range[2]; r <= range[3]; ++r)
          for (var c = range[0]; c <= range[1]; ++c) {
            var cell = c + r * columns;
            for (var k = start[cell]; k < start[cell + 1]; ++k) {
              var item = items[k];
              var u = us[item], v = vs[item];
              if (u >= u0 && u <= u1 && v >= v0 && v <= v1) visit(item, u, v);
            }
          }
      }
    };
  }

  var entityIndex = {};
  function entityGrid(which) {
    var m = which || mode;
    if (!entityIndex[m]) {
      entityIndex[m] = GridIndex(entityCount, function (i) { return planeOf(i, m)[0]; },
        function (i) { return planeOf(i, m)[1]; }, placed);
    }
    return entityIndex[m];
  }

  function requestGrid(table) {
    if (!table.grid) {
      var xs = table.col("x").array(), ys = table.col("y").array();
      table.grid = GridIndex(table.rows, function (i) { return xs[i]; }, function (i) { return ys[i]; },
        function (i) { return isFinite(xs[i]) && isFinite(ys[i]); });
      var radii = table.col("radius").array(), most = 0;
      for (var i = 0; i < table.rows; ++i) if (isFinite(radii[i]) && radii[i] > most) most = radii[i];
      table.mostRadius = most;
    }
    return table.grid;
  }

  // ---- shapes: the level's geometry in each view ------------------------------------------

  var CORNERS = { top: ["planCorners", "x", "y", "first", "count"], front: ["frontCorners", "x", "z", "frontFirst", "frontCount"],
                  side: ["sideCorners", "y", "z", "sideFirst", "sideCount"] };
  var shapeViews = {};
  var shapeKind = shapes.col("kind").array(), shapeEntity = shapes.col("entity").array();
  var shapeZMin = shapes.col("zMin").array(), shapeZMax = shapes.col("zMax").array();
  var ROLE_WORLD = 0, ROLE_MODEL = 1, ROLE_VOLUME = 2, PATCH = 4;

  function shapeView(which) {
    if (shapeViews[which]) return shapeViews[which];
    var names = CORNERS[which], corners = tables[names[0]];
    var us = corners.col(names[1]).array(), vs = corners.col(names[2]).array();
    var firsts = shapes.col(names[3]).array(), counts = shapes.col(names[4]).array();
    var n = shapes.rows, box = new Float32Array(n * 4);
    var minU = Infinity, minV = Infinity, maxU = -Infinity, maxV = -Infinity;
    for (var s = 0; s < n; ++s) {
      var a = Infinity, b = Infinity, c = -Infinity, d = -Infinity;
      for (var k = firsts[s]; k < firsts[s] + counts[s] && k < corners.rows; ++k) {
        if (!isFinite(us[k]) || !isFinite(vs[k])) continue;
        a = Math.min(a, us[k]); c = Math.max(c, us[k]); b = Math.min(b, vs[k]); d = Math.max(d, vs[k]);
      }
      box[4 * s] = a; box[4 * s + 1] = b; box[4 * s + 2] = c; box[4 * s + 3] = d;
      if (a <= c) { minU = Math.min(minU, a); maxU = Math.max(maxU, c); minV = Math.min(minV, b); maxV = Math.max(maxV, d); }
    }
    var view = { us: us, vs: vs, firsts: firsts, counts: counts, box: box,
                 bounds: { minU: minU, minV: minV, maxU: maxU, maxV: maxV, empty: !(minU <= maxU) } };
    // A coarse grid over the boxes: each shape in every cell its box covers,
    // or, when it covers many, in a list always looked at.
    var side = 64, cellW = Math.max((maxU - minU) / side, 1e-3), cellH = Math.max((maxV - minV) / side, 1e-3);
    var cells = [], big = [];
    for (s = 0; s < n; ++s) {
      if (!(box[4 * s] <= box[4 * s + 2])) continue;
      var c0 = Math.floor((box[4 * s] - minU) / cellW), c1 = Math.min(side - 1, Math.floor((box[4 * s + 2] - minU) / cellW));
      var r0 = Math.floor((box[4 * s + 1] - minV) / cellH), r1 = Math.min(side - 1, Math.floor((box[4 * s + 3] - minV) / cellH));
      if ((c1 - c0 + 1) * (r1 - r0 + 1) > 16) { big.push(s); continue; }
      for (var r = r0; r <= r1; ++r) for (var c = c0; c <= c1; ++c) (cells[c + r * side] || (cells[c + r * side] = [])).push(s);
    }
    var stamp = new Uint32Array(n), round = 0;
    view.each = function (u0, v0, u1, v1, visit) {
      ++round;
      function look(s) {
        if (stamp[s] === round) return;
        stamp[s] = round;
        if (box[4 * s + 2] >= u0 && box[4 * s] <= u1 && box[4 * s + 3] >= v0 && box[4 * s + 1] <= v1) visit(s);
      }
      big.forEach(look);
      var a = Math.max(0, Math.floor((u0 - minU) / cellW)), b = Math.min(side - 1, Math.floor((u1 - minU) / cellW));
      var e = Math.max(0, Math.floor((v0 - minV) / cellH)), f = Math.min(side - 1, Math.floor((v1 - minV) / cellH));
      for (var r = e; r <= f; ++r) for (var c = a; c <= b; ++c) { var list = cells[c + r * side]; if (list) list.forEach(look); }
    };
    shapeViews[which] = view;
    return view;
  }

  function shownShape(s) {
    if (band.on && (shapeZMax[s] < band.low || shapeZMin[s] > band.high)) return false;
    var owner = shapeEntity[s];
    return !(anyClassHidden && owner < entityCount && hiddenClass[entityClass[owner]]);
  }

  // ---- the canvas and the view -------------------------------------------------------------

  var planBox = element("plan");
  var canvas = planBox.querySelector("canvas.plan-canvas");
  var context = canvas.getContext("2d");
  var screen = { w: 1, h: 1, ratio: 1 };
  var view = { cx: 0, cy: 0, scale: 1 };  // the plane's point at the canvas's centre; pixels per map unit

  function resize() {
    screen.ratio = window.devicePixelRatio || 1;
    screen.w = Math.max(1, planBox.clientWidth);
    screen.h = Math.max(1, planBox.clientHeight);
    canvas.width = Math.round(screen.w * screen.ratio);
    canvas.height = Math.round(screen.h * screen.ratio);
    canvas.style.width = screen.w + "px";
    canvas.style.height = screen.h + "px";
  }

  function toScreenX(u) { return (u - view.cx) * view.scale + screen.w / 2; }
  function toScreenY(v) { return screen.h / 2 - (v - view.cy) * view.scale; }
  function toPlane(x, y) { return [view.cx + (x - screen.w / 2) / view.scale, view.cy - (y - screen.h / 2) / view.scale]; }

  function visibleArea(margin) {
    var pad = (margin || 0) / view.scale;
    var low = toPlane(0, screen.h), high = toPlane(screen.w, 0);
    return [low[0] - pad, low[1] - pad, high[0] + pad, high[1] + pad];
  }

  // What fit frames: the entities and the geometry of the view, and in the
  // top view the lights' reach.
  function extentOf(which) {
    var bounds = { minU: Infinity, minV: Infinity, maxU: -Infinity, maxV: -Infinity };
    function add(b) {
      if (b.empty) return;
      bounds.minU = Math.min(bounds.minU, b.minU); bounds.maxU = Math.max(bounds.maxU, b.maxU);
      bounds.minV = Math.min(bounds.minV, b.minV); bounds.maxV = Math.max(bounds.maxV, b.maxV);
    }
    add(entityGrid(which).bounds);
    add(shapeView(which).bounds);
    if (!(bounds.minU <= bounds.maxU)) bounds = { minU: -64, minV: -64, maxU: 64, maxV: 64 };
    return bounds;
  }

  function fit() {
    var b = extentOf(mode);
    var w = Math.max(b.maxU - b.minU, 16), h = Math.max(b.maxV - b.minV, 16);
    setView((b.minU + b.maxU) / 2, (b.minV + b.maxV) / 2, Math.min(screen.w / w, screen.h / h) * 0.92);
  }

  function setView(cx, cy, scale) {
    if (!isFinite(cx) || !isFinite(cy) || !(scale > 1e-9) || !isFinite(scale)) return;
    view = { cx: cx, cy: cy, scale: Math.min(scale, 1e4) };
    requestFrame();
  }

  function zoomAround(x, y, factor) {
    var point = toPlane(x, y), scale = view.scale * factor;
    setView(point[0] - (x - screen.w / 2) / scale, point[1] + (y - screen.h / 2) / scale, scale);
  }

  // ---- layers ---------------------------------------------------------------------------

  var layers = {
    geometry: { on: true, label: "the level's brushes and patches" },
    volumes: { on: false, label: "volumes that are not solid (triggers), as outlines" },
    walls: { on: true, label: "light stopped by walls (" + tables.reaches.rows + ")" },
    lights: { on: true, label: "omni light radius (" + lights.rows + ")" },
    reach: { on: true, label: "projector reach and axis (" + projectors.rows + ")" },
    labels: { on: true, label: "labels" },
    grid: { on: true, label: "grid" }
  };

  // ---- the geometry layer, cached for each zoom ---------------------------------------------

  var geometryCache = null;  // { canvas, mode, key, scale, u0, v1 } - the plane's point at its top left
  var geometryTimer = null;

  function geometryKey() {
    return [mode, layers.geometry.on, layers.volumes.on, band.on, band.low, band.high, filterRound].join("|");
  }

  // The layer is drawn by a job a few milliseconds a frame when a zoom
  // rests, so that a level of a few hundred thousand brushes never holds a
  // frame up; until it is whole the last layer stands in, stretched.
  var geometryJob = null, spareLayer = null;
  var CHUNK = 256;  // shapes a path: one a path is a draw call each, all in one an edge list that sorts slowly
  var STYLES = [  // world, model, volume outlines, patches; drawn in the order of ORDER
    { fill: "rgba(120, 130, 145, 0.22)", stroke: "#5d6672", width: 1 },
    { fill: "rgba(61, 111, 163, 0.25)", stroke: "#3d6fa3", width: 1 },
    { stroke: "#a23bb5", width: 1, dash: [5, 3] },
    { stroke: "#8a6d3b", width: 1.2 }
  ];
  var ORDER = [0, 1, 3, 2];

  function startGeometry() {
    var marginX = screen.w / 2, marginY = screen.h / 2;
    var width = Math.round((screen.w + 2 * marginX) * screen.ratio), height = Math.round((screen.h + 2 * marginY) * screen.ratio);
    var layer = spareLayer && spareLayer.width === width && spareLayer.height === height ? spareLayer : document.createElement("canvas");
    spareLayer = null;
    layer.width = width;
    layer.height = height;
    var g = layer.getContext("2d");
    g.setTransform(screen.ratio, 0, 0, screen.ratio, 0, 0);
    g.lineJoin = "round";
    var topLeft = toPlane(-marginX, -marginY), scale = view.scale;
    var shapesView = shapeView(mode);
    var u0 = topLeft[0], v1 = topLeft[1], u1 = u0 + (screen.w + 2 * marginX) / scale, v0 = v1 - (screen.h + 2 * marginY) / scale;
    var lists = [[], [], [], []];
    shapesView.each(u0, v0, u1, v1, function (s) {
      if (shapesView.counts[s] === 0 || !shownShape(s)) return;
      var role = shapeKind[s] & 3;
      if (role === ROLE_VOLUME) { if (layers.volumes.on) lists[2].push(s); return; }
      if (!layers.geometry.on) return;
      lists[(shapeKind[s] & PATCH) !== 0 ? 3 : role === ROLE_WORLD ? 0 : 1].push(s);
    });
    var tasks = [];
    ORDER.forEach(function (style) { for (var from = 0; from < lists[style].length; from += CHUNK) tasks.push([style, from]); });
    geometryJob = {
      layer: layer, g: g, lists: lists, tasks: tasks, at: 0, shapesView: shapesView,
      meta: { canvas: layer, mode: mode, key: geometryKey(), scale: scale, u0: u0, v1: v1, w: width / screen.ratio,
              h: height / screen.ratio, shapes: lists[0].length + lists[1].length + lists[3].length, volumes: lists[2].length }
    };
  }

  // Paints the job's paths for up to budget milliseconds; true once the
  // layer is whole and in use.
  function continueGeometry(budget) {
    var job = geometryJob;
    if (!job) return true;
    var until = performance.now() + budget, g = job.g, view = job.shapesView, us = view.us, vs = view.vs;
    var u0 = job.meta.u0, v1 = job.meta.v1, scale = job.meta.scale;
    while (job.at < job.tasks.length) {
      var task = job.tasks[job.at++], style = STYLES[task[0]], list = job.lists[task[0]];
      g.beginPath();
      for (var i = task[1]; i < Math.min(list.length, task[1] + CHUNK); ++i) {
        var s = list[i], first = view.firsts[s], count = view.counts[s];
        for (var k = 0; k < count; ++k) {
          var x = (us[first + k] - u0) * scale, y = (v1 - vs[first + k]) * scale;
          if (k === 0) g.moveTo(x, y); else g.lineTo(x, y);
        }
        if (count > 2) g.closePath();
      }
      if (style.fill) { g.fillStyle = style.fill; g.fill(); }
      g.setLineDash(style.dash || []);
      g.strokeStyle = style.stroke;
      g.lineWidth = style.width;
      g.stroke();
      if (performance.now() > until && job.at < job.tasks.length) return false;
    }
    if (geometryCache) spareLayer = geometryCache.canvas;
    geometryCache = job.meta;
    geometryJob = null;
    return true;
  }

  function drawGeometry(frame) {
    if (geometryJob && !continueGeometry(8)) frame.geometryPending = true;
    var key = geometryKey();
    var usable = geometryCache && geometryCache.key === key;
    var x = usable ? toScreenX(geometryCache.u0) : 0, y = usable ? toScreenY(geometryCache.v1) : 0;
    var factor = usable ? view.scale / geometryCache.scale : 1;
    var covers = usable && x <= 0 && y <= 0 && x + geometryCache.w * factor >= screen.w &&
      y + geometryCache.h * factor >= screen.h;
    if (!usable || (factor === 1 && !covers)) {
      startGeometry();
      continueGeometry(Infinity);
      frame.geometryPending = false;
      usable = true;
      factor = 1;
      x = toScreenX(geometryCache.u0);
      y = toScreenY(geometryCache.v1);
      frame.geometryRendered = true;
    } else if (factor !== 1 && !(geometryJob && geometryJob.meta.scale === view.scale && geometryJob.meta.key === key)) {
      // A zoom in progress: the layer of the last zoom, stretched, until the
      // zoom rests.
      if (geometryTimer !== null) window.clearTimeout(geometryTimer);
      geometryTimer = window.setTimeout(function () {
        geometryTimer = null;
        startGeometry();
        requestFrame();
      }, 150);
      frame.geometryStretched = true;
    }
    context.drawImage(geometryCache.canvas, x, y, geometryCache.w * factor, geometryCache.h * factor);
    frame.shapes = geometryCache.shapes;
    frame.volumes = geometryCache.volumes;
  }

  // ---- the map grid -----------------------------------------------------------------------

  // Lines a power of two of map units apart, at least 48 pixels.
  function gridStep() {
    var step = 1;
    while (step * view.scale < 48) step *= 2;
    while (step > 1 && step * view.scale >= 96) step /= 2;
    return step;
  }

  function drawGrid(frame) {
    var step = gridStep(), area = visibleArea(0);
    context.lineWidth = 1;
    context.strokeStyle = "rgba(0, 0, 0, 0.07)";
    context.beginPath();
    for (var u = Math.ceil(area[0] / step) * step; u <= area[2]; u += step) {
      var x = Math.round(toScreenX(u)) + 0.5;
      context.moveTo(x, 0); context.lineTo(x, screen.h);
    }
    for (var v = Math.ceil(area[1] / step) * step; v <= area[3]; v += step) {
      var y = Math.round(toScreenY(v)) + 0.5;
      context.moveTo(0, y); context.lineTo(screen.w, y);
    }
    context.stroke();
    // The axes through 0, darker.
    context.strokeStyle = "rgba(0, 0, 0, 0.25)";
    context.beginPath();
    var zeroX = Math.round(toScreenX(0)) + 0.5, zeroY = Math.round(toScreenY(0)) + 0.5;
    if (zeroX >= 0 && zeroX <= screen.w) { context.moveTo(zeroX, 0); context.lineTo(zeroX, screen.h); }
    if (zeroY >= 0 && zeroY <= screen.h) { context.moveTo(0, zeroY); context.lineTo(screen.w, zeroY); }
    context.stroke();
    frame.gridStep = step;
  }

  function drawGridUnits(frame) {
    var step = frame.gridStep, area = visibleArea(0), names = axisNames();
    context.font = "10px sans-serif";
    context.fillStyle = "#555";
    context.textBaseline = "top";
    for (var u = Math.ceil(area[0] / step) * step; u <= area[2]; u += step * 2) context.fillText(String(u), toScreenX(u) + 2, 2);
    context.textBaseline = "bottom";
    for (var v = Math.ceil(area[1] / step) * step; v <= area[3]; v += step * 2) context.fillText(String(v), 2, toScreenY(v) - 1);
    context.textBaseline = "alphabetic";
    var note = "grid " + step + " units \u00b7 " + names[0] + " \u2192, " + names[1] + " \u2191";
    var width = context.measureText(note).width;
    context.fillStyle = "rgba(255, 255, 255, 0.85)";
    context.fillRect(screen.w - width - 12, screen.h - 18, width + 10, 16);
    context.fillStyle = "#333";
    context.fillText(note, screen.w - width - 7, screen.h - 6);
  }

  function axisNames() { return mode === "top" ? ["x", "y"] : mode === "front" ? ["x", "z"] : ["y", "z"]; }

  // ---- lights, reach and walls (from above) -------------------------------------------------

  function rgbOf(color) {
    var rgb = color & 0xFFFFFF;
    return rgb === 0 ? [255, 159, 28] : [(rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255];
  }

  function requestShown(table, row) {
    var entity = table.col("entity").at(row);
    if (entity >= 0 && entity < entityCount) return shownEntity(entity);
    return !band.on || (table.col("z").at(row) >= band.low && table.col("z").at(row) <= band.high);
  }

  // The requests of a table whose circle reaches into view; null when
  // there are more than CIRCLE_LIMIT, found without looking at them all
  // when the index's cells around the view hold many times that.
  function circlesInView(table) {
    var grid = requestGrid(table), radii = table.col("radius").array(), area = visibleArea(0), found = [];
    var reach = table.mostRadius;
    if (grid.countAround(area[0] - reach, area[1] - reach, area[2] + reach, area[3] + reach) > 4 * CIRCLE_LIMIT &&
        grid.countAround(area[0], area[1], area[2], area[3]) > 2 * CIRCLE_LIMIT) return null;
    grid.each(area[0] - reach, area[1] - reach, area[2] + reach, area[3] + reach, function (row, u, v) {
      var r = radii[row];
      if (!(r > 0) || !isFinite(r)) return;
      if (u + r < area[0] || u - r > area[2] || v + r < area[1] || v - r > area[3]) return;
      if (requestShown(table, row)) found.push(row);
    });
    return found.length > CIRCLE_LIMIT ? null : found;
  }

  // How opaque a circle's fill is: the more the circles in view cover the
  // screen, over and over, the fainter each.
  function fillAlpha(table, rows) {
    var radii = table.col("radius").array(), screenArea = screen.w * screen.h, covered = 0;
    rows.forEach(function (row) {
      var r = radii[row] * view.scale;
      covered += Math.min(Math.PI * r * r, screenArea);
    });
    var layersDeep = covered / screenArea;
    return Math.max(0.012, Math.min(0.14, 0.35 / Math.max(layersDeep, 1e-6)));
  }

  function drawLights(frame) {
    var rows = circlesInView(lights);
    frame.lights = 0;
    if (rows === null) { frame.notes.lights = "more than " + CIRCLE_LIMIT + " in view: zoom in"; return; }
    var alpha = fillAlpha(lights, rows), xs = lights.col("x").array(), ys = lights.col("y").array();
    var radii = lights.col("radius").array(), diffuse = lights.col("diffuse");
    frame.lightAlpha = alpha;
    rows.forEach(function (row) {
      var rgb = rgbOf(diffuse.at(row));
      context.beginPath();
      context.arc(toScreenX(xs[row]), toScreenY(ys[row]), radii[row] * view.scale, 0, 2 * Math.PI);
      context.fillStyle = "rgba(" + rgb.join(",") + "," + alpha + ")";
      context.fill();
      context.strokeStyle = "rgba(" + rgb.join(",") + "," + Math.min(0.6, alpha * 4) + ")";
      context.lineWidth = 1;
      context.stroke();
    });
    frame.lights = rows.length;
  }

  // The reach of each light whose circle is in view.
  function drawWalls(frame) {
    var reaches = tables.reaches, corners = tables.reachCorners;
    var firsts = reaches.col("first"), counts = reaches.col("count");
    var xs = corners.col("x").array(), ys = corners.col("y").array();
    frame.walls = 0;
    if (reaches.rows === 0) return;
    var lit = circlesInView(lights);
    if (lit === null) { frame.notes.walls = "more than " + CIRCLE_LIMIT + " in view: zoom in"; return; }
    context.fillStyle = "rgba(255, 140, 0, 0.16)";
    context.strokeStyle = "rgba(214, 100, 0, 0.75)";
    context.lineWidth = 1;
    lit.forEach(function (light) {
      reachesOf(light).forEach(function (r) {
        var first = firsts.at(r), count = counts.at(r);
        if (count < 3 || first + count > corners.rows) return;
        context.beginPath();
        for (var k = first; k < first + count; ++k) {
          if (k === first) context.moveTo(toScreenX(xs[k]), toScreenY(ys[k])); else context.lineTo(toScreenX(xs[k]), toScreenY(ys[k]));
        }
        context.closePath();
        context.fill();
        context.stroke();
        ++frame.walls;
      });
    });
  }

  // The projector's axis in the map's frame: the engine's (x, y, z) is the
  // map's (x, z, y). In the view's plane; the third part is towards the
  // viewer.
  function axisInView(row) {
    var ex = projectors.col("axisX").at(row), ey = projectors.col("axisY").at(row), ez = projectors.col("axisZ").at(row);
    var map = [ex, ez, ey];
    if (mode === "top") return [map[0], map[1], map[2]];
    if (mode === "front") return [map[0], map[2], -map[1]];
    return [map[1], map[2], map[0]];
  }

  function drawProjectors(frame, singles) {
    frame.reach = 0;
    frame.axes = [];
    if (mode === "top") {
      var rows = circlesInView(projectors);
      if (rows === null) {
        frame.notes.reach = "more than " + CIRCLE_LIMIT + " in view: zoom in";
      } else {
        var xs = projectors.col("x").array(), ys = projectors.col("y").array(), radii = projectors.col("radius").array();
        // Dashed when few: a dash pattern costs a software rasterizer dearly.
        if (rows.length <= 300) context.setLineDash([6, 4]);
        context.strokeStyle = "rgba(31, 119, 180, " + Math.max(0.15, Math.min(0.8, fillAlpha(projectors, rows) * 6)) + ")";
        context.lineWidth = 1;
        context.beginPath();
        rows.forEach(function (row) {
          var x = toScreenX(xs[row]), y = toScreenY(ys[row]), r = radii[row] * view.scale;
          context.moveTo(x + r, y);
          context.arc(x, y, r, 0, 2 * Math.PI);
        });
        context.stroke();
        context.setLineDash([]);
        frame.reach = rows.length;
      }
    }
    // Each marker drawn on its own shows its projectors' axes: 30 pixels
    // long; one along the line of sight is a ring, dotted when it points
    // towards the viewer, crossed when away.
    if (singles.length > LABEL_CANDIDATES) return;
    context.strokeStyle = "#1f77b4";
    context.fillStyle = "#1f77b4";
    context.lineWidth = 1.5;
    singles.forEach(function (single) {
      projectorsOf(single.index).forEach(function (row) {
        var axis = axisInView(row), length = Math.hypot(axis[0], axis[1]), whole = Math.hypot(axis[0], axis[1], axis[2]);
        var x = single.x, y = single.y;
        if (!(whole > 0)) return;
        if (length > 0.05 * whole) {
          var dx = axis[0] / length, dy = -axis[1] / length, endX = x + dx * 30, endY = y + dy * 30;
          context.beginPath();
          context.moveTo(x, y);
          context.lineTo(endX, endY);
          context.stroke();
          context.beginPath();
          context.moveTo(endX + dx * 8, endY + dy * 8);
          context.lineTo(endX - dy * 4, endY + dx * 4);
          context.lineTo(endX + dy * 4, endY - dx * 4);
          context.closePath();
          context.fill();
          frame.axes.push({ index: single.index, kind: "arrow", dx: dx, dy: dy });
        } else {
          context.beginPath();
          context.arc(x, y, 9, 0, 2 * Math.PI);
          context.stroke();
          var toward = axis[2] > 0;
          if (toward) {
            context.beginPath();
            context.arc(x, y, 2.5, 0, 2 * Math.PI);
            context.fill();
          } else {
            context.beginPath();
            context.moveTo(x - 6, y - 6); context.lineTo(x + 6, y + 6);
            context.moveTo(x - 6, y + 6); context.lineTo(x + 6, y - 6);
            context.stroke();
          }
          frame.axes.push({ index: single.index, kind: toward ? "toward" : "away" });
        }
      });
    });
  }

  // ---- entities: markers, aggregates, labels ------------------------------------------------

  // The entities in view, by screen cell: a cell of few is its markers, a
  // cell of many one mark with their count.
  function gatherEntities() {
    var grid = entityGrid(), area = visibleArea(BIN);
    var columns = Math.ceil(screen.w / BIN) + 2, rowsOfBins = Math.ceil(screen.h / BIN) + 2;
    var bins = columns * rowsOfBins;
    var counts = new Int32Array(bins), members = new Int32Array(bins * MOST_SINGLES);
    var sumX = new Float64Array(bins), sumY = new Float64Array(bins), color = new Int32Array(bins).fill(-1);
    var left = toPlane(-BIN, 0)[0], top = toPlane(0, -BIN)[1], binUnits = BIN / view.scale;
    function add(index, u, v, weight) {
      var bx = Math.floor((u - left) / binUnits), by = Math.floor((top - v) / binUnits);
      if (bx < 0 || by < 0 || bx >= columns || by >= rowsOfBins) return;
      var bin = bx + by * columns, before = counts[bin];
      if (index >= 0 && before < MOST_SINGLES && weight === 1) members[bin * MOST_SINGLES + before] = index;
      counts[bin] = before + weight;
      sumX[bin] += toScreenX(u) * weight;
      sumY[bin] += toScreenY(v) * weight;
      var cls = index >= 0 ? entityClass[index] : -2;
      color[bin] = color[bin] === -1 ? cls : color[bin] === cls ? cls : -2;
    }
    var filtered = anyClassHidden || band.on;
    var cellPixels = Math.max(grid.cellW, grid.cellH) * view.scale;
    var range = grid.cover(area[0], area[1], area[2], area[3]);
    if (!filtered && cellPixels < BIN / 2) {
      // Cells of the index smaller than a screen cell: whole cells at a time,
      // each counted at its middle, unless it holds few enough to place.
      for (var r = range[2]; r <= range[3]; ++r)
        for (var c = range[0]; c <= range[1]; ++c) {
          var cell = c + r * grid.columns, from = grid.start[cell], to = grid.start[cell + 1];
          if (to - from === 0) continue;
          if (to - from <= MOST_SINGLES) {
            for (var k = from; k < to; ++k) { var item = grid.items[k]; add(item, grid.us[item], grid.vs[item], 1); }
            continue;
          }
          add(-1, grid.minU + (c + 0.5) * grid.cellW, grid.minV + (r + 0.5) * grid.cellH, to - from);
        }
    } else {
      grid.each(area[0], area[1], area[2], area[3], function (index, u, v) {
        if (!filtered || shownEntity(index)) add(index, u, v, 1);
      });
    }
    var singles = [], aggregates = [];
    for (var b = 0; b < bins; ++b) {
      var n = counts[b];
      if (n === 0) continue;
      if (n <= MOST_SINGLES) {
        for (var m = 0; m < n; ++m) {
          var index = members[b * MOST_SINGLES + m], plane = planeOf(index);
          singles.push({ index: index, x: toScreenX(plane[0]), y: toScreenY(plane[1]) });
        }
      } else {
        aggregates.push({ x: sumX[b] / n, y: sumY[b] / n, count: n, cls: color[b] });
      }
    }
    return { singles: singles, aggregates: aggregates };
  }

  // Marks drawn once into small bitmaps and stamped: a software rasterizer
  // stamps a bitmap far faster than it fills an arc or lays out a text.
  var sprites = new Map();
  function sprite(key, width, height, draw) {
    var made = sprites.get(key);
    if (made) return made;
    made = document.createElement("canvas");
    made.width = Math.ceil(width * screen.ratio);
    made.height = Math.ceil(height * screen.ratio);
    var g = made.getContext("2d");
    g.setTransform(screen.ratio, 0, 0, screen.ratio, 0, 0);
    draw(g);
    made.w = width;
    made.h = height;
    if (sprites.size < 4000) sprites.set(key, made);
    return made;
  }

  function countText(count) { return count > 9999 ? Math.round(count / 1000) + "k" : String(count); }

  function drawAggregates(aggregates) {
    aggregates.forEach(function (mark) {
      var radius = Math.min(BIN / 2 + 1, 6 + Math.log(mark.count) / Math.LN10 * 1.5);
      var color = mark.cls >= 0 ? colorOfClass[mark.cls] : "#555", text = countText(mark.count), size = 2 * radius + 2;
      var image = sprite("a" + color + text, size, size, function (g) {
        g.beginPath();
        g.arc(size / 2, size / 2, radius, 0, 2 * Math.PI);
        g.globalAlpha = 0.85;
        g.fillStyle = color;
        g.fill();
        g.globalAlpha = 1;
        g.fillStyle = "#fff";
        g.font = "bold " + (text.length > 3 ? 8 : 10) + "px sans-serif";
        g.textAlign = "center";
        g.textBaseline = "middle";
        g.fillText(text, size / 2, size / 2 + 0.5);
      });
      context.drawImage(image, Math.round(mark.x - size / 2), Math.round(mark.y - size / 2), size, size);
    });
  }

  function drawMarkers(singles) {
    singles.forEach(function (single) {
      var r = entityFlags[single.index] & OF_CLASS ? 5 : 4, color = colorOfClass[entityClass[single.index]];
      var size = 2 * r + 4;
      var image = sprite("m" + color + r, size, size, function (g) {
        g.beginPath();
        g.arc(size / 2, size / 2, r, 0, 2 * Math.PI);
        g.fillStyle = color;
        g.fill();
        g.lineWidth = 1.5;
        g.strokeStyle = "#fff";
        g.stroke();
      });
      context.drawImage(image, Math.round(single.x - size / 2), Math.round(single.y - size / 2), size, size);
    });
  }

  var labelWidths = new Map();
  function labelWidth(text) {
    var width = labelWidths.get(text);
    if (width === undefined) {
      width = context.measureText(text).width;
      if (labelWidths.size < 100000) labelWidths.set(text, width);
    }
    return width;
  }

  // Labels placed one by one, the class's first, each in the first of four
  // places beside its marker that no placed label takes.
  function drawLabels(frame, singles) {
    frame.labels = [];
    if (singles.length > LABEL_CANDIDATES) { frame.notes.labels = "more than " + LABEL_CANDIDATES + " markers in view: zoom in"; return; }
    context.font = LABEL_FONT + "px sans-serif";
    var order = singles.slice().sort(function (a, b) {
      return ((entityFlags[b.index] & OF_CLASS) - (entityFlags[a.index] & OF_CLASS)) || a.index - b.index;
    });
    var BUCKET = 64, buckets = new Map(), placedBoxes = [];
    function overlapsPlaced(box) {
      for (var bx = Math.floor(box[0] / BUCKET); bx <= Math.floor(box[2] / BUCKET); ++bx)
        for (var by = Math.floor(box[1] / BUCKET); by <= Math.floor(box[3] / BUCKET); ++by) {
          var list = buckets.get(bx + "," + by);
          if (!list) continue;
          for (var i = 0; i < list.length; ++i) {
            var other = placedBoxes[list[i]];
            if (box[0] < other[2] && box[2] > other[0] && box[1] < other[3] && box[3] > other[1]) return true;
          }
        }
      return false;
    }
    function keep(box) {
      placedBoxes.push(box);
      for (var bx = Math.floor(box[0] / BUCKET); bx <= Math.floor(box[2] / BUCKET); ++bx)
        for (var by = Math.floor(box[1] / BUCKET); by <= Math.floor(box[3] / BUCKET); ++by) {
          var key = bx + "," + by;
          if (!buckets.has(key)) buckets.set(key, []);
          buckets.get(key).push(placedBoxes.length - 1);
        }
    }
    var height = LABEL_FONT + 2;
    context.lineWidth = 3;
    context.lineJoin = "round";
    context.strokeStyle = "rgba(255, 255, 255, 0.9)";
    order.forEach(function (single) {
      var text = "#" + single.index + " " + texts[entityClass[single.index]];
      var width = labelWidth(text);
      var places = [[single.x + 8, single.y - 6 - height], [single.x + 8, single.y + 6], [single.x - 8 - width, single.y - 6 - height],
                    [single.x - 8 - width, single.y + 6]];
      for (var p = 0; p < places.length; ++p) {
        var box = [places[p][0], places[p][1], places[p][0] + width, places[p][1] + height];
        if (box[2] < 0 || box[0] > screen.w || box[3] < 0 || box[1] > screen.h || overlapsPlaced(box)) continue;
        keep(box);
        context.fillStyle = entityFlags[single.index] & OF_CLASS ? "#a31515" : "#333";
        context.strokeText(text, box[0], box[3] - 3);
        context.fillText(text, box[0], box[3] - 3);
        frame.labels.push({ index: single.index, text: text, x: box[0], y: box[1], width: width, height: height });
        return;
      }
    });
  }

  function drawSelection(frame) {
    var rings = [];
    if (pinned !== null && placed(pinned)) rings.push([pinned, 9, "#000", 2.5]);
    found.forEach(function (index) { if (placed(index)) rings.push([index, 7, "#000", 1.5]); });
    rings.forEach(function (ring) {
      var plane = planeOf(ring[0]), x = toScreenX(plane[0]), y = toScreenY(plane[1]);
      if (x < -20 || y < -20 || x > screen.w + 20 || y > screen.h + 20) return;
      context.beginPath();
      context.arc(x, y, ring[1], 0, 2 * Math.PI);
      context.strokeStyle = ring[2];
      context.lineWidth = ring[3];
      context.stroke();
    });
    frame.pinned = pinned;
  }

  // ---- the frame ------------------------------------------------------------------------

  var framePending = false, frameCount = 0, last = null;
  function requestFrame() {
    if (framePending) return;
    framePending = true;
    window.requestAnimationFrame(drawFrame);
  }

  function drawFrame() {
    framePending = false;
    var frame = { mode: mode, scale: view.scale, notes: {}, lights: 0, reach: 0, walls: 0, shapes: 0, volumes: 0, axes: [] };
    context.setTransform(screen.ratio, 0, 0, screen.ratio, 0, 0);
    context.fillStyle = "#fff";
    context.fillRect(0, 0, screen.w, screen.h);
    if (layers.grid.on) drawGrid(frame);
    drawGeometry(frame);
    if (mode === "top" && layers.lights.on) drawLights(frame);
    if (mode === "top" && layers.walls.on) drawWalls(frame);
    var gathered = gatherEntities();
    if (layers.reach.on) drawProjectors(frame, gathered.singles);
    drawAggregates(gathered.aggregates);
    drawMarkers(gathered.singles);
    drawSelection(frame);
    if (layers.labels.on) drawLabels(frame, gathered.singles); else frame.labels = [];
    if (layers.grid.on) drawGridUnits(frame);
    frame.markers = gathered.singles;
    frame.aggregates = gathered.aggregates.map(function (mark) { return { x: mark.x, y: mark.y, count: mark.count }; });
    last = frame;
    ++frameCount;
    if (frame.geometryPending) requestFrame();
    Object.keys(layerNotes).forEach(function (key) { layerNotes[key].textContent = frame.notes[key] ? " (" + frame.notes[key] + ")" : ""; });
  }

  // ---- the pointer: pan, zoom, hover, pick --------------------------------------------------

  var drag = null, dragged = false;
  var stack = { entries: [], at: 0, x: null, y: null };

  function clientToCanvas(event) {
    var box = canvas.getBoundingClientRect();
    return [event.clientX - box.left, event.clientY - box.top];
  }

  // The entities under a point of the canvas, the highest first.
  function entitiesAt(x, y) {
    var low = toPlane(x - PICK, y + PICK), high = toPlane(x + PICK, y - PICK), found = [];
    entityGrid().each(low[0], low[1], high[0], high[1], function (index, u, v) {
      if (!shownEntity(index)) return;
      var dx = toScreenX(u) - x, dy = toScreenY(v) - y;
      if (dx * dx + dy * dy <= PICK * PICK) found.push(index);
    });
    found.sort(function (a, b) { return entityZ[b] - entityZ[a] || a - b; });
    return found;
  }

  var cursorText = element("cursor");
  function showCursor(x, y) {
    var point = toPlane(x, y), names = axisNames();
    var digits = view.scale >= 10 ? 2 : view.scale >= 1 ? 1 : 0;
    cursorText.textContent = names[0] + " " + point[0].toFixed(digits) + "  " + names[1] + " " + point[1].toFixed(digits);
    cursorText.setAttribute("data-u", String(point[0]));
    cursorText.setAttribute("data-v", String(point[1]));
  }

  function hover(x, y) {
    var entries = entitiesAt(x, y);
    var same = entries.length === stack.entries.length && entries.every(function (index, i) { return index === stack.entries[i]; });
    if (!same) stack = { entries: entries, at: 0 };
    showStack();
    if (pinned === null) showEntity(entries.length > 0 ? entries[stack.at] : null);
  }

  canvas.addEventListener("wheel", function (event) {
    event.preventDefault();
    var point = clientToCanvas(event);
    zoomAround(point[0], point[1], Math.exp(-Math.max(-5, Math.min(5, event.deltaY * 0.0015))));
  }, { passive: false });

  canvas.addEventListener("pointerdown", function (event) {
    if (event.button !== 0) return;
    var point = clientToCanvas(event);
    drag = { x: point[0], y: point[1], view: view, id: event.pointerId };
    dragged = false;
  });
  canvas.addEventListener("pointermove", function (event) {
    var point = clientToCanvas(event);
    showCursor(point[0], point[1]);
    if (!drag) { hover(point[0], point[1]); return; }
    var dx = point[0] - drag.x, dy = point[1] - drag.y;
    if (!dragged && Math.abs(dx) + Math.abs(dy) < 4) return;
    if (!dragged) {
      dragged = true;
      canvas.classList.add("dragging");
      try { canvas.setPointerCapture(drag.id); } catch (error) { /* a pointer the browser no longer tracks */ }
    }
    setView(drag.view.cx - dx / drag.view.scale, drag.view.cy + dy / drag.view.scale, drag.view.scale);
  });
  function endDrag() {
    drag = null;
    canvas.classList.remove("dragging");
  }
  canvas.addEventListener("pointerup", endDrag);
  canvas.addEventListener("pointercancel", endDrag);
  canvas.addEventListener("pointerleave", function () {
    if (drag) return;
    stack = { entries: [], at: 0 };
    showStack();
    showEntity(pinned);
  });
  // A click keeps the entity under the cursor; a click on the same spot
  // again, or ] and [, go through the entities stacked there.
  canvas.addEventListener("click", function (event) {
    if (dragged) { dragged = false; return; }
    var point = clientToCanvas(event);
    var entries = entitiesAt(point[0], point[1]);
    var same = entries.length === stack.entries.length && entries.every(function (index, i) { return index === stack.entries[i]; });
    if (!same) stack = { entries: entries, at: 0 };
    else if (pinned !== null && entries.indexOf(pinned) >= 0) stack.at = (entries.indexOf(pinned) + 1) % entries.length;
    select(entries.length > 0 ? entries[stack.at] : null);
    showStack();
  });
  function cycle(step) {
    var count = stack.entries.length;
    if (count === 0) return;
    var current = pinned !== null && stack.entries.indexOf(pinned) >= 0 ? stack.entries.indexOf(pinned) : stack.at;
    stack.at = ((current + step) % count + count) % count;
    select(stack.entries[stack.at]);
    showStack();
  }
  document.addEventListener("keydown", function (event) {
    if (event.target && (event.target.tagName === "INPUT" || event.target.tagName === "TEXTAREA")) return;
    if (event.key === "Escape") select(null);
    else if (event.key === "]") cycle(1);
    else if (event.key === "[") cycle(-1);
  });

  element("zoom-in").addEventListener("click", function () { zoomAround(screen.w / 2, screen.h / 2, 1.5); });
  element("zoom-out").addEventListener("click", function () { zoomAround(screen.w / 2, screen.h / 2, 1 / 1.5); });
  element("zoom-fit").addEventListener("click", fit);
  // The plan's box changes with the window and with the toolbar's wrapping.
  if (typeof ResizeObserver === "function") {
    new ResizeObserver(function () {
      if (planBox.clientWidth === screen.w && planBox.clientHeight === screen.h) return;
      resize();
      requestFrame();
    }).observe(planBox);
  } else {
    window.addEventListener("resize", function () { resize(); requestFrame(); });
  }

  Array.prototype.forEach.call(document.querySelectorAll("#views button"), function (button) {
    button.addEventListener("click", function () { setMode(button.getAttribute("data-view")); });
  });
  function setMode(next) {
    if (!CORNERS[next] || next === mode) return;
    mode = next;
    Array.prototype.forEach.call(document.querySelectorAll("#views button"), function (button) {
      button.classList.toggle("on", button.getAttribute("data-view") === mode);
    });
    stack = { entries: [], at: 0 };
    fit();
  }

  // ---- the height band --------------------------------------------------------------------

  (function heightBand() {
    var low = Infinity, high = -Infinity;
    for (var i = 0; i < entityCount; ++i) if (placed(i)) { low = Math.min(low, entityZ[i]); high = Math.max(high, entityZ[i]); }
    for (var s = 0; s < shapes.rows; ++s) { low = Math.min(low, shapeZMin[s]); high = Math.max(high, shapeZMax[s]); }
    if (!(low <= high)) { low = 0; high = 0; }
    var on = element("band-on"), from = element("band-low"), to = element("band-high");
    from.value = String(Math.floor(low));
    to.value = String(Math.ceil(high));
    function update() {
      var a = Number(from.value), b = Number(to.value);
      band = { on: on.checked && isFinite(a) && isFinite(b), low: Math.min(a, b), high: Math.max(a, b) };
      requestFrame();
    }
    [on, from, to].forEach(function (input) { input.addEventListener("input", update); input.addEventListener("change", update); });
  })();

  // ---- the layer switches and the classes' legend -------------------------------------------------

  var layerNotes = {};
  (function layerSwitches() {
    var panel = element("layers");
    Object.keys(layers).forEach(function (key) {
      var label = htmlElement("label", panel);
      var box = htmlElement("input", label);
      box.type = "checkbox";
      box.checked = layers[key].on;
      box.setAttribute("data-layer", key);
      label.appendChild(document.createTextNode(" " + layers[key].label));
      layerNotes[key] = htmlElement("span", label, "", "note");
      box.addEventListener("change", function () {
        layers[key].on = box.checked;
        requestFrame();
      });
    });
    var legend = element("classes");
    classOrder.forEach(function (entry) {
      var label = htmlElement("label", legend);
      var box = htmlElement("input", label);
      box.type = "checkbox";
      box.checked = true;
      box.setAttribute("data-class", entry.name);
      var swatch = htmlElement("span", label, null, "swatch");
      swatch.style.background = entry.color;
      label.appendChild(document.createTextNode(entry.name + " (" + entry.count + (entry.placed !== entry.count
        ? ", " + entry.placed + " placed" : "") + ")" + (entry.ofClass ? ": the plug-in's" : "")));
      box.addEventListener("change", function () {
        hiddenClass[entry.text] = box.checked ? 0 : 1;
        hiddenCount += box.checked ? -1 : 1;
        anyClassHidden = hiddenCount > 0;
        ++filterRound;
        requestFrame();
      });
    });
  })();

  // ---- the stacked list and the details panel ----------------------------------------------

  var stackPanel = element("stack");
  function showStack() {
    clearAfterHeading(stackPanel);
    if (stack.entries.length === 0) {
      htmlElement("p", stackPanel, "nothing under the cursor", "hint");
      return;
    }
    htmlElement("p", stackPanel, stack.entries.length + " here, highest first; click again or press ] and [ to go through them", "hint");
    var list = htmlElement("ol", stackPanel, null, "stack");
    stack.entries.slice(0, 50).forEach(function (index, i) {
      var item = htmlElement("li", list, "#" + index + " " + texts[entityClass[index]] + " at height " + floatText(entityZ[index]));
      item.setAttribute("data-index", index);
      if (i === stack.at) item.className = "current";
    });
    if (stack.entries.length > 50) htmlElement("p", stackPanel, "and " + (stack.entries.length - 50) + " more", "note");
  }

  var details = element("details");
  var pinned = null, shown = null;

  function vectorText(table, row) {
    return floatText(table.col("x").at(row)) + " " + floatText(table.col("y").at(row)) + " " + floatText(table.col("z").at(row));
  }

  function shaderText(table, row) {
    var name = texts[table.col("shader").at(row)];
    return name === "" ? "?" : name;
  }

  function projectorRows(row) {
    var p = projectors;
    return [
      ["1 position", vectorText(p, row), 1],
      ["2 axis", floatText(p.col("axisX").at(row)) + " " + floatText(p.col("axisY").at(row)) + " " + floatText(p.col("axisZ").at(row)), 2],
      ["3 kind", p.col("kind").at(row), 3],
      ["4 shader", shaderText(p, row), 4],
      ["5 color", hex32(p.col("color").at(row)), 5],
      ["6 radius", floatText(p.col("radius").at(row)), 6],
      ["7 height", floatText(p.col("height").at(row)), 7],
      ["8 angle", floatText(p.col("angle").at(row)), 8],
      ["9", p.col("arg9").at(row), 9],
      ["10", p.col("arg10").at(row), 10],
      ["11", p.col("arg11").at(row), 11],
      ["12", p.col("arg12").at(row), 12]
    ];
  }

  function showEntity(index) {
    if (shown === index) return;
    shown = index;
    clearAfterHeading(details);
    details.removeAttribute("data-index");
    if (index === null) {
      htmlElement("p", details, "hover over a marker, or click it to keep it here", "hint");
      return;
    }
    var ofClass = (entityFlags[index] & OF_CLASS) !== 0;
    htmlElement("h3", details, "#" + index + " " + texts[entityClass[index]], "entity-title");
    details.setAttribute("data-index", index);
    var result = entities.col("result").at(index), model = entities.col("model").at(index);
    pairTable(details, [
      ["in the map", data.map + ":" + entities.col("line").at(index)],
      ["class", ofClass ? "of class " + data["class"] + ", handed to the plug-in" : "another class, left alone"],
      ["position", entityFlags[index] & HAS_POSITION
        ? floatText(entityX[index]) + " " + floatText(entityY[index]) + " " + floatText(entityZ[index]) : "none"],
      ["brush model", modelText(model)]
    ].concat(ofClass ? [["CreateCustomStatic", result === 0 ? "0" : hex32(result)]] : []));

    var keys = keysOf(index);
    htmlElement("h3", details, "keys (" + keys.length + ")");
    var table = htmlElement("table", details, null, "keys");
    var head = htmlElement("tr", table);
    ["key", "value", "line"].forEach(function (name) { htmlElement("th", head, name); });
    keys.forEach(function (pair) {
      var tr = htmlElement("tr", table);
      htmlElement("td", tr, pair[0]);
      htmlElement("td", tr, pair[1]);
      htmlElement("td", tr, pair[2], "num");
      if (pair[3] !== undefined) {
        var changed = htmlElement("tr", table, null, "changed");
        htmlElement("td", changed, "");
        htmlElement("td", changed, "the plug-in left " + JSON.stringify(pair[3]) + " in it", "note");
        htmlElement("td", changed, "");
      }
    });

    var own = projectorsOf(index), lit = lightsOf(index);
    var draws = model === NO_MODEL ? undefined : drawsOfModel.get(model);
    if (own.length === 0 && lit.length === 0 && draws === undefined)
      htmlElement("p", details, "no requests while the world was built", "note");
    own.forEach(function (row, nth) {
      htmlElement("h3", details, "projector" + (own.length > 1 ? " " + (nth + 1) : "") + " (line " +
        projectors.col("line").at(row) + ", " + (projectors.col("granted").at(row) ? "granted" : "refused") + ")");
      pairTable(details, projectorRows(row), "projector");
    });
    lit.forEach(function (row, nth) {
      htmlElement("h3", details, "omni light" + (lit.length > 1 ? " " + (nth + 1) : "") + " (line " + lights.col("line").at(row) + ")");
      pairTable(details, [
        ["position", vectorText(lights, row)],
        ["radius", floatText(lights.col("radius").at(row))],
        ["diffuse", hex32(lights.col("diffuse").at(row))],
        ["ambient", hex32(lights.col("ambient").at(row))],
        ["shader", shaderText(lights, row)]
      ], "light");
    });
    if (draws !== undefined) {
      htmlElement("h3", details, "brush model draws");
      htmlElement("p", details, modelText(model) + ": " + draws + " draws, by every entity of that model", "draws");
    }
  }

  function select(index) {
    pinned = index;
    shown = undefined;
    showEntity(index);
    requestFrame();
  }

  function centerOn(index) {
    if (!placed(index)) return;
    var plane = planeOf(index), b = extentOf(mode);
    var least = Math.min(screen.w, screen.h) * 4 / Math.max(b.maxU - b.minU, b.maxV - b.minV, 16);
    setView(plane[0], plane[1], Math.max(view.scale, least));
  }

  // ---- the search: an entity's index, or a class name ----------------------------------------

  var found = [];
  element("search").addEventListener("submit", function (event) {
    event.preventDefault();
    var text = element("search-text").value.trim();
    var result = element("search-result");
    result.textContent = "";
    found = [];
    requestFrame();
    if (text === "") return;
    if (/^#?[0-9]+$/.test(text)) {
      var number = Number(text.replace("#", ""));
      if (number >= entityCount) {
        result.textContent = "no entity #" + number + " (the map has " + entityCount + ")";
        return;
      }
      select(number);
      centerOn(number);
      result.textContent = "entity #" + number + (placed(number) ? "" : ", which has no position");
      return;
    }
    var wanted = text.toLowerCase(), matches = [];
    for (var i = 0; i < entityCount; ++i) if (texts[entityClass[i]].toLowerCase() === wanted) matches.push(i);
    if (matches.length === 0) {
      result.textContent = "no entity of class " + text;
      return;
    }
    found = matches.filter(placed);
    result.setAttribute("data-found", String(matches.length));
    result.textContent = matches.length + " of class " + text + ":";
    matches.slice(0, 12).forEach(function (index) {
      var button = htmlElement("button", result, "#" + index);
      button.type = "button";
      button.addEventListener("click", function () { select(index); centerOn(index); });
    });
    if (matches.length > 12) result.appendChild(document.createTextNode(" and " + (matches.length - 12) + " more"));
  });

  // ---- the summary, the leak tracker, the console -----------------------------------------------

  (function summary() {
    var clean = data.problems.length === 0;
    var result = element("result");
    htmlElement("span", result, clean ? "clean" : "FAILED", clean ? "clean" : "failed");
    result.appendChild(document.createTextNode(clean ? "" : ": " + data.problems.join("; ")));

    var shaders = data.shaders, geometry = data.geometry, models = tables.brushModels, drawn = [];
    for (var i = 0; i < Math.min(models.rows, 50); ++i)
      drawn.push(modelText(models.col("model").at(i)) + " " + models.col("draws").at(i));
    if (models.rows > 50) drawn.push("and " + (models.rows - 50) + " more");
    var rows = [
      ["map", data.map + (data.mapVersion ? " (format version " + data.mapVersion + ")" : "")],
      ["plug-in", data.plugin],
      ["class", data["class"] + ": " + data.classEntities + " of " + entityCount + " map entities"],
      ["module", data.module],
      ["autosave", data.autosave],
      ["frames", data.frames],
      ["geometry", geometry.brushes + " brushes, " + geometry.patches + " patches" + (geometry.solved
        ? "; " + geometry.drawnBrushes + " and " + geometry.drawnPatches + " drawn" : "")],
      ["projectors", projectors.rows + " while the world was built, " + data.projectorRequests + " requests"],
      ["omni lights", lights.rows + " while the world was built, " + data.lightRequests + " requests"],
      ["shaders", shaders.created + " created, " + shaders.destroyed + " destroyed, " + shaders.live + " live" +
        (shaders.badDestroys > 0 ? ", " + shaders.badDestroys + " bad destroys" : "")],
      ["brush models drawn", data.brushDraws + " draws" + (drawn.length > 0 ? ": " + drawn.join(", ") : "")]
    ];
    if (data.save) rows.push(["save", data.save.path + (data.save.done ? " written" : " FAILED")]);
    if (data.backup) rows.push(["backup", data.backup.path + (data.backup.done ? " backed up" : " FAILED")]);
    rows.push(["result", clean ? "clean" : "FAILED"]);
    pairTable(element("summary"), rows, "summary");
    if (!clean) {
      var list = htmlElement("ul", element("summary"), null, "problems");
      data.problems.forEach(function (problem) { htmlElement("li", list, problem); });
    }
    var leaks = data.leaks, leakPanel = element("leaks");
    pairTable(leakPanel, [
      ["state", leaks.clean ? "clean" : "NOT clean"],
      ["blocks", leaks.allocated + " allocated, " + leaks.freed + " freed, " + leaks.live + " live"],
      ["bad frees", leaks.badFrees],
      ["reported twice", leaks.duplicateAllocs],
      ["failures", leaks.failures]
    ], "leak-counts");
    htmlElement("pre", leakPanel, leaks.report === "" ? "(no report)" : leaks.report, "leak-report");
    var console = data.console.replace(/^\n/, "").replace(/\n$/, "");
    htmlElement("pre", element("console"), console === "" ? "(nothing)" : console);
  })();

  // ---- what tests and benchmarks read ------------------------------------------------------------

  window.vekPage = {
    // What the last frame drew: markers and aggregate marks (canvas
    // pixels), labels with their boxes, how many circles, walls and shapes,
    // the lights' fill opacity, the grid's step, the axes' marks.
    lastFrame: function () { return last; },
    frames: function () { return frameCount; },
    idle: function () { return !framePending && geometryTimer === null && geometryJob === null; },
    view: function () { return { mode: mode, cx: view.cx, cy: view.cy, scale: view.scale, width: screen.w, height: screen.h }; },
    setView: function (cx, cy, scale) { setView(cx, cy, scale); },
    // Centres the view on an entity, at scale pixels a map unit.
    showEntityAt: function (index, scale) {
      var plane = planeOf(index);
      setView(plane[0], plane[1], scale);
    },
    // Where an entity is on the screen (client pixels) in the view shown.
    screenPointOf: function (index) {
      var box = canvas.getBoundingClientRect(), plane = planeOf(index);
      return { x: box.left + toScreenX(plane[0]), y: box.top + toScreenY(plane[1]) };
    },
    planePointAt: function (clientX, clientY) {
      var box = canvas.getBoundingClientRect();
      var point = toPlane(clientX - box.left, clientY - box.top);
      return { u: point[0], v: point[1] };
    }
  };

  resize();
  fit();
  showStack();
  drawFrame();
  document.body.setAttribute("data-ready", "true");
})();
