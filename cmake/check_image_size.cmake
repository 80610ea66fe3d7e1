# Included by the build checks of the program images: the size of an image against its budget.
# tovik_check_image_size(FILE NAME BUDGET LIMIT) prints "NAME: N bytes (ARCH, budget BUDGET)"
# (ARCH, x86 or x64, names the tree when the script is given it), warns above the budget and
# stops the build above the limit. A limit equal to the budget makes the budget a hard one.
function(tovik_check_image_size file name budget limit)
  file(SIZE ${file} size)
  set(tree "")
  if(ARCH)
    set(tree "${ARCH}, ")
  endif()
  # Thousands grouped, as the budgets are written elsewhere (sizes below a million).
  string(REGEX REPLACE "([0-9])([0-9][0-9][0-9])$" "\\1,\\2" budget_text "${budget}")
  string(REGEX REPLACE "([0-9])([0-9][0-9][0-9])$" "\\1,\\2" limit_text "${limit}")
  message(STATUS "${name}: ${size} bytes (${tree}budget ${budget_text})")
  if(size GREATER limit)
    message(FATAL_ERROR "${name} is ${size} bytes, above the limit of ${limit_text}")
  elseif(size GREATER budget)
    message(WARNING "${name} is ${size} bytes, above the budget of ${budget_text} (bench/size_report shows where)")
  endif()
endfunction()
