-- Loaded by tolua++ (-L) with -p (parse only) by tools/make-script-api: instead of binding code,
-- writes what tolua++ itself read from one package, as JSON, to the -o file. tolua++'s own
-- parser gives the overloads in the order they are registered and the kinds it converts, so the
-- reference cannot drift from the bindings. The engine's type hooks are loaded first, as the
-- build loads them, so LUA_FUNCTION reads as the script function it is.
local modelFile = flags['o']
local ownPath = flags['L']
flags['L'] = assert(os.getenv('TAMARACK_TOLUA_HOOKS'), 'TAMARACK_TOLUA_HOOKS is not set')
dofile(flags['L'])
flags['L'] = ownPath

local function jsonString(text)
  text = gsub(text, '[%c"\\]', function(c)
    local named = { ['"'] = '\\"', ['\\'] = '\\\\', ['\n'] = '\\n', ['\t'] = '\\t', ['\r'] = '\\r' }
    return named[c] or format('\\u%04x', string.byte(c))
  end)
  return '"' .. text .. '"'
end

local function isArray(value)
  return value.__array or value[1] ~= nil
end

local function json(value)
  local kind = type(value)
  if kind == 'string' then return jsonString(value) end
  if kind == 'boolean' or kind == 'number' then return tostring(value) end
  if kind == 'nil' then return 'null' end
  local parts = {}
  if isArray(value) then
    for i = 1, table.getn(value) do parts[i] = json(value[i]) end
    return '[' .. table.concat(parts, ',') .. ']'
  end
  local keys = {}
  for key in pairs(value) do keys[table.getn(keys) + 1] = key end
  table.sort(keys)
  for i, key in ipairs(keys) do parts[i] = jsonString(key) .. ':' .. json(value[key]) end
  return '{' .. table.concat(parts, ',') .. '}'
end

local function list()
  return { __array = true }
end

local function add(items, item)
  items[table.getn(items) + 1] = item
end

-- A parameter's lname keeps its default ("dt=0"); a function's or field's is its script name.
local function declaration(d, scriptName)
  return {
    name = scriptName or d.name or '',
    type = d.type or '',
    ptr = d.ptr or '',
    mod = d.mod or '',
    dim = d.dim or '',
    default = d.def or '',
    echo = d.ret == '&',
    -- tolua++'s own reading of the type: number, string, cppstring, boolean, luafunction, ...
    basic = isbasic(d.type or '') or '',
    enum = isenum(d.type or '') and true or false,
  }
end

local function functionEntry(f)
  local entry = declaration(f, f.lname)
  entry.kind = 'function'
  entry.const = f.const or ''
  entry.args = list()
  for _, a in ipairs(f.args or {}) do
    if a.type ~= 'void' or a.ptr ~= '' then add(entry.args, declaration(a)) end
  end
  return entry
end

local function variableEntry(v)
  local entry = declaration(v, v.lname)
  entry.kind = 'variable'
  return entry
end

local function enumEntry(e)
  local entry = { kind = 'enum', name = e.name or '', values = list() }
  for _, name in ipairs(e.lnames or {}) do
    if name ~= '' then add(entry.values, name) end
  end
  return entry
end

local children

local function containerEntry(kind, c)
  return { kind = kind, name = c.lname or c.name, cname = c.name, base = c.base or '', extra_bases = c.extra_bases or list(),
    members = children(c) }
end

local function verbatimEntry(v)
  return { kind = 'verbatim', text = v.line or '', cond = v.cond or '' }
end

local function codeEntry(c)
  return { kind = 'code', text = c.text or '' }
end

function children(container)
  local items = list()
  for i = 1, table.getn(container) do
    local node = container[i]
    local meta = getmetatable(node)
    if meta == classFunction or meta == classOperator then
      add(items, functionEntry(node))
    elseif meta == classVariable then
      add(items, variableEntry(node))
    elseif meta == classEnumerate then
      add(items, enumEntry(node))
    elseif meta == classClass then
      add(items, containerEntry('class', node))
    elseif meta == classModule or meta == classNamespace then
      add(items, containerEntry('module', node))
    elseif meta == classDefine then
      add(items, { kind = 'define', name = node.lname or node.name })
    elseif meta == classVerbatim then
      add(items, verbatimEntry(node))
    elseif meta == classCode then
      add(items, codeEntry(node))
    end
  end
  return items
end

local parse = Package
function Package(name, file)
  local package = parse(name, file)
  -- tolua++ resolves type names against the container being read.
  push(package)
  local model = json({ module = name, members = children(package) })
  pop()
  local out = assert(io.open(modelFile, 'w'))
  out:write(model, '\n')
  out:close()
  return package
end
