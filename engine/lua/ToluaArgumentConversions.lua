-- Loaded by tolua++ (through ToluaFunctionType.lua) before it reads a package. The bindings
-- convert script arguments by position as the script API promises, instead of rejecting them:
-- in the form of a function that is tried first or alone (the one without a previous overload
-- to hand a mismatch to), numbers, texts, booleans and script functions are converted whatever
-- their kind (booleans by Lua truth, a non-function is handler 0, a missing or non-text text is
-- empty, a number beyond the parameter type's range is held at its ends, as is one assigned to a
-- number field), and arguments beyond the declared ones are ignored. Kept as checks: the object or
-- class table a method is called on (so "invalid 'self'" still names the method), object and
-- value-type arguments (converting another kind of value to an object would read memory as
-- the wrong type), tables and arrays, and every check of the later overload forms, which
-- choose the form.

local lenientKinds = { number = true, string = true, cppstring = true, boolean = true, luafunction = true }

local inFirstForm = false

-- (tolua++ rewrites the vararg parameter lists of the files it loads, so vararg functions use the table
-- `arg` it declares for them.)
-- Every bound function passes one exception barrier: tolua++ writes the function under a prefixed
-- name, and the name the module registers becomes a wrapper that calls it through
-- tamarack_tolua_guarded, which turns a C++ exception into a Lua error naming the function.
-- (The overloads' fallbacks, derived from the prefixed name, call the unguarded forms: the
-- barrier of the form the script called covers them.)
local unguardedPrefix = 'tamarack_unguarded_'

local function writeBarrier(self, local_constructor)
  local suffix = local_constructor and '_local' or ''
  local inner = self.cname .. suffix
  local outer = strsub(self.cname, strlen(unguardedPrefix) + 1) .. suffix
  local class = self:inclass()
  local scriptName = (class and (class .. ':') or '') .. self.lname
  output('#ifndef TOLUA_DISABLE_' .. outer .. '\n')
  output('static int ' .. outer .. '(lua_State* tolua_S)\n{\n')
  output(' return tamarack_tolua_guarded(tolua_S, ' .. inner .. ', "' .. scriptName .. '");\n')
  output('}\n#endif //#ifndef TOLUA_DISABLE\n\n')
end

local originalSupcode = classFunction.supcode
function classFunction:supcode(local_constructor)
  local cname = self.cname
  -- tolua++ writes a class's local constructor by calling supcode again, name already prefixed.
  local nested = strsub(cname, 1, strlen(unguardedPrefix)) == unguardedPrefix
  if not nested then self.cname = unguardedPrefix .. cname end
  local overload = strsub(self.cname, -2, -1) - 1
  inFirstForm = overload < 0
  originalSupcode(self, local_constructor)
  inFirstForm = false
  -- tolua++ writes no constructor for a class with pure virtual methods.
  local skipped = self:inclass() and self.name == 'new' and self.parent.flags.pure_virtual
  if not skipped then writeBarrier(self, local_constructor) end
  if not nested then self.cname = cname end
end

local originalCheck = classDeclaration.outchecktype
function classDeclaration:outchecktype(narg)
  if inFirstForm and self.dim == '' and lenientKinds[isbasic(self.type)] then
    return 'false'
  end
  return originalCheck(self, narg)
end

-- The variable whose accessors are being written: its setter converts a number as a parameter of
-- the same type would be (a colour channel set to 300 is 255, not 44).
local settingVariable = nil
local originalVariableSupcode = classVariable.supcode
function classVariable:supcode()
  settingVariable = self
  originalVariableSupcode(self)
  settingVariable = nil
end

local function numberSetterConversion(first)
  return settingVariable and first == 'tolua_tonumber' and isbasic(settingVariable.type) == 'number' and
      not isenum(settingVariable.type)
end

-- tolua++ keeps "unsigned" (and the other size words) of a field's type apart from the type.
local typeWords = { unsigned = true, signed = true, short = true, long = true }
local function numberTypeOf(variable)
  local words = {}
  for word in string.gfind(variable.mod, '%S+') do
    if typeWords[word] then words[#words + 1] = word end
  end
  words[#words + 1] = variable.type
  return table.concat(words, ' ')
end

local originalOutput = output
function output(...)
  local first = arg[1]
  if inFirstForm and type(first) == 'string' and strfind(first, '^%s*!tolua_isnoobj%(') then
    return originalOutput('     false\n )')
  end
  if numberSetterConversion(first) then
    return originalOutput('tamarack_tolua_tonumber<' .. numberTypeOf(settingVariable) .. '>', unpack(arg, 2, arg.n))
  end
  return originalOutput(unpack(arg, 1, arg.n))
end

-- Texts never reach native code as null: nil, a table or a missing argument reads as empty.
local originalDeclaration = classDeclaration.builddeclaration
function classDeclaration:builddeclaration(narg, cplusplus)
  local line = originalDeclaration(self, narg, cplusplus)
  line = gsub(line, 'tolua_tocppstring%(tolua_S,', 'tamarack_tolua_totext(tolua_S,')
  line = gsub(line, 'tolua_tostring%(tolua_S,', 'tamarack_tolua_totext(tolua_S,')
  -- Numbers are converted to the parameter's type without going out of its range.
  line = gsub(line, '%(([%w_:][%w_: ]-)%)%s+tolua_tonumber%(tolua_S,', 'tamarack_tolua_tonumber<%1>(tolua_S,')
  return line
end

local originalPreamble = classPackage.preamble
function classPackage:preamble()
  originalOutput('#include "engine/lua/ToluaArgumentConversions.h"\n')
  return originalPreamble(self)
end
